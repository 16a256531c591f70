/*
 * Loads preset files as XML, saves settings records as XML, and turns preset names into file names
 * and paths. readDescription() goes through read(), so the same size limit and parser apply to
 * both, and failures come back as null, an empty string or false.
 */
#include "kelvo/presets/PresetFile.h"

#include "kelvo/presets/SafeXml.h"
#include "kelvo/presets/Utf8Text.h"

namespace kelvo
{

std::unique_ptr<juce::XmlElement> PresetFile::read (const juce::File& file)
{
    if (! file.existsAsFile() || file.getSize() > maximumSize)
        return {};

    // Parsing the text (not the file) keeps the parser from following references to other files.
    return SafeXml::parse (readUtf8File (file, maximumSize));
}

juce::String PresetFile::readDescription (const juce::File& file)
{
    if (auto xml = read (file))
        return xml->getStringAttribute ("description");

    return {};
}

bool PresetFile::write (const juce::File& file, const juce::ValueTree& settings,
                        const ProductInfo& product, const juce::String& description)
{
    // A ValueTree is a shared handle, so setting the root attributes without this deep copy would
    // add them to the caller's own record.
    auto record = settings.createCopy();
    record.setProperty ("plugin", product.presetFolder, nullptr);
    record.setProperty ("formatVersion", 1, nullptr);

    if (description.isNotEmpty())
        record.setProperty ("description", description, nullptr);

    record.setProperty ("savedBy", product.version, nullptr);

    if (auto xml = record.createXml())
        return xml->writeTo (file);

    return false;
}

juce::File PresetFile::fileIn (const juce::File& folder, const juce::String& name, const juce::String& extension)
{
    // The name is used as it stands, so a separator in it would point into another folder;
    // legalName() drops those.
    return juce::File (folder.getFullPathName() + juce::File::getSeparatorString() + name + extension);
}

juce::String PresetFile::legalName (const juce::String& name)
{
    // Control characters go first, then the illegal ones: "Lead", a tab and "A/B" become "LeadA/B"
    // and finally "LeadAB".
    juce::String kept;

    // Line breaks would split a favourites key, and Windows refuses control characters anyway.
    for (auto c : name.trim())
        if (c >= 0x20 && c != 0x7f)
            kept += c;

    return juce::File::createLegalFileName (kept);
}

} // namespace kelvo
