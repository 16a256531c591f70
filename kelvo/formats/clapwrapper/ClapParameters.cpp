/*
 * Maps the processor's ranged parameters to CLAP IDs and converts between JUCE's normalised values
 * (0 to 1) and the plain values the host sees. The constructor builds two copies of one table:
 * byIndex in the processor's order for the host's enumeration, and byId sorted for find, on which
 * the value and text calls rest. The parameters belong to the processor, which must outlive this
 * object. The tables don't change after construction, so look-ups need no lock.
 */
#include "kelvo/formats/clapwrapper/ClapParameters.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvo::clapwrapper
{

namespace
{
    // Cuts the text to the capacity and always terminates it: "Drive" into 4 bytes becomes "Dri".
    void copyText (const juce::String& text, char* out, std::size_t capacity)
    {
        if (capacity == 0)
            return;

        const auto utf8 = text.toStdString();
        const auto n = std::min (utf8.size(), capacity - 1);
        std::memcpy (out, utf8.data(), n);
        out[n] = 0;
    }
} // namespace

ClapParameters::ClapParameters (juce::AudioProcessor& p) : processor (p)
{
    const auto& parameters = p.getParameters();

    // Parameters that aren't ranged are skipped, so a position in byIndex can differ from the
    // processor's own index; each entry therefore keeps i.
    for (int i = 0; i < parameters.size(); ++i)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]))
            byIndex.push_back ({ idFor (ranged->getParameterID()), ranged, i });

    byId = byIndex;
    std::sort (byId.begin(), byId.end(), [] (const Entry& a, const Entry& b) { return a.id < b.id; });
    // If two string IDs had the same hash, find could reach only one of them. Debug builds stop
    // here.
    jassert (std::adjacent_find (byId.begin(), byId.end(), [] (const Entry& a, const Entry& b) { return a.id == b.id; }) == byId.end());
}

clap::Id ClapParameters::idFor (const juce::String& parameterId) noexcept
{
    return (clap::Id) parameterId.hashCode() & 0x7fffffffu;
}

// A binary search that neither allocates nor locks. lower_bound gives the first ID not below the
// one sought, so equality must still be checked.
juce::RangedAudioParameter* ClapParameters::find (clap::Id id, int* index) const noexcept
{
    const auto it = std::lower_bound (byId.begin(), byId.end(), id, [] (const Entry& e, clap::Id key) { return e.id < key; });

    if (it == byId.end() || it->id != id)
        return nullptr;

    if (index != nullptr)
        *index = it->index;

    return it->parameter;
}

// Takes the processor's index, not a position in byIndex, and gives invalidId for a parameter that
// was skipped.
clap::Id ClapParameters::idAt (int index) const noexcept
{
    for (const auto& e : byIndex)
        if (e.index == index)
            return e.id;

    return clap::invalidId;
}

double ClapParameters::plainOf (const juce::RangedAudioParameter& p, float normalised)
{
    return (double) p.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, normalised));
}

// Infinite or NaN input falls back to the default; other values are clamped. In a range of 20 to
// 20000, 30000 becomes 20000 and so 1.0.
float ClapParameters::normalisedOf (const juce::RangedAudioParameter& p, double plain)
{
    const auto& range = p.getNormalisableRange();
    const auto clamped = std::isfinite (plain) ? juce::jlimit ((double) range.start, (double) range.end, plain) : (double) p.convertFrom0to1 (p.getDefaultValue());
    return p.convertTo0to1 ((float) clamped);
}

bool ClapParameters::getInfo (std::uint32_t index, clap::ParamInfo& info) const
{
    if (index >= byIndex.size())
        return false;

    const auto& e = byIndex[index];
    const auto& p = *e.parameter;
    info = {};
    info.id = e.id;
    // No cookie is offered, so events are matched by ID alone.
    info.cookie = nullptr;

    std::uint32_t flags = 0;

    if (p.isDiscrete() || p.isBoolean())
        flags |= clap::paramIsStepped | clap::paramIsEnum;

    if (p.isAutomatable())
        flags |= clap::paramIsAutomatable;

    if (&p == processor.getBypassParameter())
        flags |= clap::paramIsBypass;

    info.flags = flags;
    copyText (p.getName (clap::nameSize), info.name, sizeof (info.name));
    info.module[0] = 0;
    info.minValue = p.getNormalisableRange().start;
    info.maxValue = p.getNormalisableRange().end;
    info.defaultValue = plainOf (p, p.getDefaultValue());
    return true;
}

bool ClapParameters::getValue (clap::Id id, double& value) const
{
    if (const auto* p = find (id))
    {
        value = plainOf (*p, p->getValue());
        return true;
    }

    return false;
}

bool ClapParameters::valueToText (clap::Id id, double value, char* text, std::uint32_t capacity) const
{
    const auto* p = find (id);

    if (p == nullptr || text == nullptr || capacity == 0 || ! std::isfinite (value))
        return false;

    copyText (p->getText (normalisedOf (*p, value), (int) capacity - 1), text, capacity);
    return true;
}

bool ClapParameters::textToValue (clap::Id id, const char* text, double& value) const
{
    const auto* p = find (id);

    if (p == nullptr || text == nullptr)
        return false;

    const auto normalised = p->getValueForText (juce::String::fromUTF8 (text));

    if (! std::isfinite (normalised))
        return false;

    // plainOf clamps, so text that parses to a value outside 0 to 1 ends at the nearer end of the
    // range.
    value = plainOf (*p, normalised);
    return true;
}

} // namespace kelvo::clapwrapper
