#pragma once

// CLAP's events as the process call carries them in and out: a common header, the kinds this
// framework reads or writes (parameter values, modulation and gestures, the transport), and
// the host's event lists.

#include "kelvo/formats/clap/ClapCore.h"

namespace kelvo::clap
{

struct EventHeader
{
    std::uint32_t size;    // of the whole event, header included
    std::uint32_t time;    // sample offset in the block
    std::uint16_t spaceId; // coreEventSpace for the kinds below
    std::uint16_t type;
    std::uint32_t flags;
};

inline constexpr std::uint16_t coreEventSpace = 0;

enum EventFlags : std::uint32_t
{
    eventIsLive = 1u << 0,
    eventDontRecord = 1u << 1,
};

enum EventType : std::uint16_t
{
    eventNoteOn = 0,
    eventNoteOff = 1,
    eventNoteChoke = 2,
    eventNoteEnd = 3,
    eventNoteExpression = 4,
    eventParamValue = 5,
    eventParamMod = 6,
    eventParamGestureBegin = 7,
    eventParamGestureEnd = 8,
    eventTransport = 9,
    eventMidi = 10,
    eventMidiSysex = 11,
    eventMidi2 = 12,
};

// A parameter's new plain value (or a modulation amount on it). The note fields address a
// voice; -1 means every one, and a plug-in without voices ignores them.
struct ParamValueEvent
{
    EventHeader header;
    Id paramId;
    void* cookie;
    std::int32_t noteId;
    std::int16_t portIndex, channel, key;
    double value;
};

using ParamModEvent = ParamValueEvent; // the same layout; value is the amount

struct ParamGestureEvent
{
    EventHeader header;
    Id paramId;
};

// Fixed-point times: beats and seconds times 2^31.
inline constexpr std::int64_t fixedPointFactor = std::int64_t { 1 } << 31;

enum TransportFlags : std::uint32_t
{
    transportHasTempo = 1u << 0,
    transportHasBeatsTimeline = 1u << 1,
    transportHasSecondsTimeline = 1u << 2,
    transportHasTimeSignature = 1u << 3,
    transportIsPlaying = 1u << 4,
    transportIsRecording = 1u << 5,
    transportIsLoopActive = 1u << 6,
    transportIsWithinPreRoll = 1u << 7,
};

struct TransportEvent
{
    EventHeader header;
    std::uint32_t flags;
    std::int64_t songPositionBeats, songPositionSeconds;
    double tempo, tempoIncrement;
    std::int64_t loopStartBeats, loopEndBeats, loopStartSeconds, loopEndSeconds;
    std::int64_t barStart;
    std::int32_t barNumber;
    std::uint16_t timeSignatureNumerator, timeSignatureDenominator;
};

// The host's events for this block, sorted by time.
struct InputEvents
{
    void* context;
    std::uint32_t (*size) (const InputEvents*);
    const EventHeader* (*get) (const InputEvents*, std::uint32_t index);
};

// Where the plug-in puts its events, in time order; false when the host has no room left.
struct OutputEvents
{
    void* context;
    bool (*tryPush) (const OutputEvents*, const EventHeader*);
};

} // namespace kelvo::clap
