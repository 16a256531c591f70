#include "ploom/PloomProcessor.h"

namespace ploom
{

std::vector<kelvo::FactoryPreset> PloomProcessor::createFactoryPresets()
{
    return {};
}

} // namespace ploom
