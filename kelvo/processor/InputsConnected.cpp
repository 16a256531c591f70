#include "kelvo/processor/InputsConnected.h"

#include "kelvo/processor/KelvoProcessor.h"

void kelvoInputsConnected (juce::AudioProcessor& processor, bool allConnected) noexcept
{
    // The wrapper runs whatever createPluginFilter returned: only a processor of ours can take
    // the news.
    if (auto* framework = dynamic_cast<kelvo::KelvoProcessor*> (&processor))
        framework->inputsConnected.store (allConnected, std::memory_order_relaxed);
}
