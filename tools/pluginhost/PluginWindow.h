#pragma once

// A DAW's plug-in window: a top-level window around the editor the plug-in hands out, following
// the editor's size as hosts do when a plug-in asks to be resized.

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pluginhost
{

class PluginWindow : public juce::Component
{
public:
    explicit PluginWindow (juce::AudioPluginInstance& plugin) : editor (plugin.createEditorIfNeeded())
    {
        if (editor == nullptr)
            return;

        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        setTopLeftPosition ({ 40, 40 });
        setVisible (true);
    }

    ~PluginWindow() override
    {
        // Hosts delete the editor before the window it lives in.
        if (editor != nullptr)
        {
            removeChildComponent (editor.get());
            editor.reset();
        }

        removeFromDesktop();
    }

    void childBoundsChanged (juce::Component* child) override
    {
        if (child == editor.get())
            setSize (editor->getWidth(), editor->getHeight());
    }

    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

} // namespace pluginhost
