#include "kelvo/ui/widgets/quarn/PlateRandom.h"

namespace kelvo::quarn
{

std::uint32_t PlateRandom::seedFor (int variant) noexcept
{
    // Unsigned arithmetic wraps modulo 2^32, negative variants included.
    return 1234567u + static_cast<std::uint32_t> (variant) * 2654435761u;
}

} // namespace kelvo::quarn
