#pragma once

#include "kelvo/ui/widgets/ToggleChip.h"

namespace ploom
{

class PloomProcessor;

// The hit screen's DETECTOR chip. A click opens or closes the Detector panel (through onPress,
// which the editor sets); the chip lights in the accent while the detector differs from its
// defaults, following the parameters (presets, undo and automation included).
class DetectorChip : public kelvo::ToggleChip
{
public:
    explicit DetectorChip (PloomProcessor&);
    ~DetectorChip() override;

private:
    void follow (bool jump);

    PloomProcessor& processor;
    juce::ParameterAttachment lowAttachment, highAttachment, keyAttachment, stereoAttachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DetectorChip)
};

} // namespace ploom
