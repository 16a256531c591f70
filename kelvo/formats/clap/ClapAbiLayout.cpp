// The CLAP ABI's layouts on x86-64, as its published headers give them: a field moved, a type
// changed or one left out in our declarations stops the build here, not in a host.

#include "kelvo/formats/clap/ClapAudioPorts.h"
#include "kelvo/formats/clap/ClapGui.h"
#include "kelvo/formats/clap/ClapHostServices.h"
#include "kelvo/formats/clap/ClapParams.h"
#include "kelvo/formats/clap/ClapPresets.h"
#include "kelvo/formats/clap/ClapProcess.h"
#include "kelvo/formats/clap/ClapState.h"
#include "kelvo/formats/clap/ClapTiming.h"

#include <cstddef>
#include <type_traits>

namespace kelvo::clap
{

#if defined(__x86_64__) || defined(_M_X64)

// Turns the struct declarations of the included headers into compile-time checks, so nothing here
// runs. Each struct checked in this block is held by its sizeof, and many also by the offsetof of
// chosen members, which catches shifts that leave the total unchanged. The numbers follow from
// natural alignment: a member starts at a multiple of its own alignment, and the size is rounded
// up to a multiple of the largest one. They assume eight-byte pointers, hence the x86-64 guard;
// the standard-layout check at the end applies on every target.
static_assert (sizeof (Version) == 12);
static_assert (sizeof (Host) == 88);
// Version ends at 12, so four bytes of padding put hostData at 16. The four string pointers then
// take 24 to 55, which leaves getExtension at 56.
static_assert (offsetof (Host, getExtension) == 56);
static_assert (offsetof (Host, requestCallback) == 80);
static_assert (sizeof (PluginDescriptor) == 88);
static_assert (offsetof (PluginDescriptor, id) == 16);
// The ninth pointer after the padded Version: 16 + 8 * 8 = 80, and its own eight bytes close the
// struct at 88.
static_assert (offsetof (PluginDescriptor, features) == 80);
static_assert (sizeof (Plugin) == 96);
static_assert (offsetof (Plugin, init) == 16);
// A host calls by slot position, not by name. process is the eighth function after two data
// pointers, 16 + 7 * 8 = 72; with one more pointer ahead of it, a call through offset 72 would
// reach reset.
static_assert (offsetof (Plugin, process) == 72);
static_assert (offsetof (Plugin, onMainThread) == 88);
static_assert (sizeof (PluginFactory) == 24);
static_assert (offsetof (PluginFactory, createPlugin) == 16);
static_assert (sizeof (PluginEntry) == 40);
static_assert (offsetof (PluginEntry, init) == 16);
static_assert (offsetof (PluginEntry, getFactory) == 32);
// The members pack without padding, 4 + 4 + 2 + 2 + 4, so an event's own fields begin at 16.
static_assert (sizeof (EventHeader) == 16);
static_assert (offsetof (EventHeader, time) == 4);
static_assert (offsetof (EventHeader, spaceId) == 8);
static_assert (offsetof (EventHeader, type) == 10);
static_assert (offsetof (EventHeader, flags) == 12);
static_assert (sizeof (ParamValueEvent) == 56);
static_assert (offsetof (ParamValueEvent, paramId) == 16);
// paramId ends at 20; the pointer skips four bytes to its next multiple of eight.
static_assert (offsetof (ParamValueEvent, cookie) == 24);
static_assert (offsetof (ParamValueEvent, noteId) == 32);
static_assert (offsetof (ParamValueEvent, portIndex) == 36);
static_assert (offsetof (ParamValueEvent, channel) == 38);
static_assert (offsetof (ParamValueEvent, key) == 40);
// noteId and the three 16-bit fields fill 32 to 41, then six bytes of padding bring the double to
// 48.
static_assert (offsetof (ParamValueEvent, value) == 48);
// Nothing in this event needs more than four-byte alignment, so there is no tail padding: 16 + 4 =
// 20, not 24.
static_assert (sizeof (ParamGestureEvent) == 20);
static_assert (offsetof (ParamGestureEvent, paramId) == 16);
static_assert (sizeof (TransportEvent) == 104);
static_assert (offsetof (TransportEvent, flags) == 16);
// The 32-bit flags end at 20, and the 64-bit position starts four bytes later.
static_assert (offsetof (TransportEvent, songPositionBeats) == 24);
static_assert (offsetof (TransportEvent, tempo) == 40);
static_assert (offsetof (TransportEvent, loopStartBeats) == 56);
static_assert (offsetof (TransportEvent, barStart) == 88);
static_assert (offsetof (TransportEvent, barNumber) == 96);
static_assert (offsetof (TransportEvent, timeSignatureNumerator) == 100);
// barNumber and the two halves of the time signature fill the last eight bytes exactly: 96 + 4 + 2
// + 2 = 104.
static_assert (offsetof (TransportEvent, timeSignatureDenominator) == 102);
static_assert (sizeof (InputEvents) == 24);
static_assert (offsetof (InputEvents, get) == 16);
static_assert (sizeof (OutputEvents) == 16);
static_assert (offsetof (OutputEvents, tryPush) == 8);
static_assert (sizeof (AudioBuffer) == 32);
static_assert (offsetof (AudioBuffer, data64) == 8);
static_assert (offsetof (AudioBuffer, channelCount) == 16);
static_assert (offsetof (AudioBuffer, latency) == 20);
static_assert (offsetof (AudioBuffer, constantMask) == 24);
static_assert (sizeof (Process) == 64);
static_assert (offsetof (Process, framesCount) == 8);
static_assert (offsetof (Process, transport) == 16);
static_assert (offsetof (Process, audioInputs) == 24);
static_assert (offsetof (Process, audioOutputs) == 32);
static_assert (offsetof (Process, audioInputsCount) == 40);
// The two counts share one eight-byte slot, 40 and 44, so the inEvents pointer follows at 48
// without a gap.
static_assert (offsetof (Process, audioOutputsCount) == 44);
static_assert (offsetof (Process, inEvents) == 48);
static_assert (offsetof (Process, outEvents) == 56);
static_assert (sizeof (InputStream) == 16);
static_assert (offsetof (InputStream, read) == 8);
static_assert (sizeof (OutputStream) == 16);
static_assert (offsetof (OutputStream, write) == 8);
static_assert (sizeof (ParamInfo) == 1320);
static_assert (offsetof (ParamInfo, flags) == 4);
static_assert (offsetof (ParamInfo, cookie) == 8);
static_assert (offsetof (ParamInfo, name) == 16);
static_assert (offsetof (ParamInfo, module) == 272);
// Depends on both array constants: name runs from 16 for nameSize (256) to 272, module from there
// for pathSize (1024) to 1296. Three doubles then end the struct at 1320, so changing either
// constant fails here.
static_assert (offsetof (ParamInfo, minValue) == 1296);
static_assert (offsetof (ParamInfo, maxValue) == 1304);
static_assert (offsetof (ParamInfo, defaultValue) == 1312);
static_assert (sizeof (PluginParams) == 48);
static_assert (offsetof (PluginParams, flush) == 40);
static_assert (sizeof (HostParams) == 24);
static_assert (offsetof (HostParams, requestFlush) == 16);
static_assert (sizeof (AudioPortInfo) == 288);
static_assert (offsetof (AudioPortInfo, name) == 4);
// name holds characters and needs no alignment, so it starts right after the four-byte id and ends
// at 4 + 256 = 260, already a multiple of four.
static_assert (offsetof (AudioPortInfo, flags) == 260);
static_assert (offsetof (AudioPortInfo, channelCount) == 264);
static_assert (offsetof (AudioPortInfo, portType) == 272);
// inPlacePair ends at 284; the portType pointer gives the struct eight-byte alignment, so four
// bytes of tail padding make it 288.
static_assert (offsetof (AudioPortInfo, inPlacePair) == 280);
static_assert (sizeof (PluginAudioPorts) == 16);
static_assert (sizeof (HostAudioPorts) == 16);
static_assert (sizeof (PluginState) == 16);
static_assert (sizeof (HostState) == 8);
static_assert (sizeof (PluginLatency) == 8);
static_assert (sizeof (HostLatency) == 8);
static_assert (sizeof (PluginTail) == 8);
static_assert (sizeof (HostTail) == 8);
static_assert (sizeof (PluginRender) == 16);
static_assert (offsetof (PluginRender, set) == 8);
static_assert (sizeof (Window) == 16);
static_assert (offsetof (Window, x11) == 8);
static_assert (sizeof (GuiResizeHints) == 12);
// The three bools take bytes 0 to 2, and one byte of padding precedes the 32-bit ratio at 4.
static_assert (offsetof (GuiResizeHints, preserveAspectRatio) == 2);
static_assert (offsetof (GuiResizeHints, aspectRatioWidth) == 4);
static_assert (offsetof (GuiResizeHints, aspectRatioHeight) == 8);
static_assert (sizeof (PluginGui) == 120);
static_assert (offsetof (PluginGui, setScale) == 32);
// Fifteen function pointers make 120 bytes; setParent is the eleventh, 10 * 8 = 80.
static_assert (offsetof (PluginGui, setParent) == 80);
static_assert (offsetof (PluginGui, hide) == 112);
static_assert (sizeof (HostGui) == 40);
static_assert (offsetof (HostGui, closed) == 32);
static_assert (sizeof (PluginTimerSupport) == 8);
static_assert (sizeof (HostTimerSupport) == 16);
static_assert (sizeof (PluginPosixFdSupport) == 8);
static_assert (sizeof (HostPosixFdSupport) == 24);
static_assert (offsetof (HostPosixFdSupport, unregisterFd) == 16);
static_assert (sizeof (HostLog) == 8);
static_assert (sizeof (HostThreadCheck) == 16);
static_assert (sizeof (UniversalPluginId) == 16);
static_assert (sizeof (PresetMetadataReceiver) == 88);
static_assert (offsetof (PresetMetadataReceiver, setTimestamps) == 64);
// Occupies the last eight bytes of the 88, so a member appended after it changes the size checked
// above.
static_assert (offsetof (PresetMetadataReceiver, addExtraInfo) == 80);
static_assert (sizeof (PresetFiletype) == 24);
static_assert (sizeof (PresetLocation) == 32);
static_assert (offsetof (PresetLocation, name) == 8);
static_assert (offsetof (PresetLocation, kind) == 16);
static_assert (offsetof (PresetLocation, location) == 24);
static_assert (sizeof (PresetSoundpack) == 64);
static_assert (offsetof (PresetSoundpack, released) == 56);
static_assert (sizeof (PresetProviderDescriptor) == 40);
static_assert (offsetof (PresetProviderDescriptor, id) == 16);
static_assert (sizeof (PresetProvider) == 48);
static_assert (offsetof (PresetProvider, getMetadata) == 32);
static_assert (sizeof (PresetIndexer) == 88);
static_assert (offsetof (PresetIndexer, indexerData) == 48);
static_assert (offsetof (PresetIndexer, getExtension) == 80);
static_assert (sizeof (PresetDiscoveryFactory) == 24);
static_assert (offsetof (PresetDiscoveryFactory, create) == 16);
static_assert (sizeof (PluginPresetLoad) == 8);
static_assert (sizeof (HostPresetLoad) == 16);
static_assert (sizeof (AudioPortsConfig) == 304);
static_assert (offsetof (AudioPortsConfig, name) == 4);
static_assert (offsetof (AudioPortsConfig, inputPortCount) == 260);
static_assert (offsetof (AudioPortsConfig, outputPortCount) == 264);
static_assert (offsetof (AudioPortsConfig, hasMainInput) == 268);
// hasMainInput takes one byte at 268, and three bytes of padding bring the count to 272. The count
// ends at 276, so the port type pointer moves on to 280.
static_assert (offsetof (AudioPortsConfig, mainInputChannelCount) == 272);
static_assert (offsetof (AudioPortsConfig, mainInputPortType) == 280);
static_assert (offsetof (AudioPortsConfig, hasMainOutput) == 288);
// The output half has the same member types but starts at 288, a multiple of eight, so its pointer
// follows the count directly at 296.
static_assert (offsetof (AudioPortsConfig, mainOutputChannelCount) == 292);
static_assert (offsetof (AudioPortsConfig, mainOutputPortType) == 296);
static_assert (sizeof (PluginAudioPortsConfig) == 24);
static_assert (offsetof (PluginAudioPortsConfig, select) == 16);
static_assert (sizeof (HostAudioPortsConfig) == 8);
// ParamModEvent is an alias of ParamValueEvent, so the offsets pinned for that struct hold for it
// too. Should it become a struct of its own, it would still have to be 56 bytes.
static_assert (sizeof (ParamModEvent) == sizeof (ParamValueEvent));

#endif

// The tables are passed to and from C code as they are.
static_assert (std::is_standard_layout_v<Plugin> && std::is_standard_layout_v<Host> && std::is_standard_layout_v<Process>
               && std::is_standard_layout_v<ParamInfo> && std::is_standard_layout_v<Window>);

} // namespace kelvo::clap
