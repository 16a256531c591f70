-- What a user sees of the plug-in in Ardour 7 (ardour7-lua: Ardour's own session code without
-- its GUI, the dummy audio backend), each mode one behaviour, in a new session in FOLDER:
--
--   ardour7-lua ardour-host.lua lv2-presets FOLDER  the LV2 plug-in's preset menu (the factory
--       presets, nothing else) and choosing one there
--   ardour7-lua ardour-host.lua sidechain FOLDER    how Ardour wires the LV2 and the VST3 plug-in's
--       inputs on a stereo and a mono track, before and after adding a sidechain input: the key
--       pins fed by the sidechain alone, in both formats alike
--   ardour7-lua ardour-host.lua vst3-presets FOLDER the VST3 plug-in's preset menu (the preset
--       files in the VST3 preset folder) and choosing one there
--
-- LV2 plug-ins are found through LV2_PATH, VST3 plug-ins through VST3_PATH and Ardour's scan
-- cache (ardour-session.sh prepares both). A failed check ends the script with an error, which
-- makes ardour7-lua exit with status 1.

local common = dofile(os.getenv("ARDOUR_CHECKS_DIR") .. "/ardour-common.lua")
local fail, run, addPlugin, uri = common.fail, common.run, common.addPlugin, common.uri
local vst3Id = "ABCDEF019182FAEB566E74724F727674" -- the VST3 component's class ID
local mode, folder = arg[1], arg[2]
assert(mode and folder, "usage: ardour-host.lua lv2-presets|sidechain|vst3-presets FOLDER")

local factoryPresets = { "Punchier Kick", "Snare Crack", "Tighter Room", "Fat Sustain", "Hi-Hat Tighten", "Tom Boom",
                         "Soften Picking", "Bass Definition", "Soften Plosives", "Acoustic Pluck", "Bass Sustain Lift",
                         "Mix Bus Punch", "Swell Pad", "Snare Without Hats", "Kick-Led Bus", "Hi-Hat Focus" }

local problems = {}

local function check(condition, message)
  if not condition then problems[#problems + 1] = message end
end

local function newTrack(name, channels)
  return Session:new_audio_track(channels, 2, nil, 1, name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
end

local function presetLabels(plugin, userOnly)
  local labels = {}
  for preset in plugin:get_info():get_presets(userOnly):iter() do labels[#labels + 1] = preset.label end
  table.sort(labels)
  return labels
end

local function expectFactoryPresetsOnly(labels, what)
  local listed = {}
  for _, label in ipairs(labels) do listed[label] = true end
  for _, name in ipairs(factoryPresets) do check(listed[name], what .. " lacks the factory preset " .. name) end
  check(#labels == #factoryPresets, string.format("%s lists %d presets: %s", what, #labels, table.concat(labels, ", ")))
  print(string.format("%s: %d presets", what, #labels))
end

local function choosePreset(plugin, label)
  local preset = plugin:preset_by_label(label)
  if not preset or not preset.valid then fail("Ardour has no preset " .. label) end
  if not plugin:load_preset(preset) then fail("Ardour cannot load the preset " .. label) end
  run()
end

-- How Ardour feeds the plug-in's inputs: "pin<source" for each pin it feeds, in pin order.
local function inputMap(insert)
  local map, wiring = insert:input_map(0), {}
  for pin = 0, insert:natural_input_streams():n_audio() - 1 do
    local source = map:get(ARDOUR.DataType("audio"), pin)
    if source < 4096 then wiring[#wiring + 1] = pin .. "<" .. source end
  end
  return table.concat(wiring, " ")
end

common.startEngine()
if not create_session(folder, "project", 48000) then fail("Ardour cannot create a session in " .. folder) end

if mode == "lv2-presets" then
  -- Ardour 7 shows a patch:writable parameter's control at the value it last set itself: the
  -- values the plug-in tells it (patch:Set) reach only its file-path controls. What it shows is
  -- printed, not checked (lv2_announce_test checks what the plug-in tells a host).
  local plugin = addPlugin(newTrack("Drums", 2), uri, ARDOUR.PluginType.LV2)
  run()
  local p = plugin:to_insert():plugin(0)
  expectFactoryPresetsOnly(presetLabels(p, false), "Ardour's LV2 preset menu")
  choosePreset(p, "Snare Crack")
  local controls, shown = common.propertyControls(plugin), {}
  for _, parameter in ipairs(common.sortedKeys(controls)) do shown[#shown + 1] = parameter .. " " .. controls[parameter]:get_value() end
  print("after choosing Snare Crack Ardour shows: " .. table.concat(shown, ", "))
elseif mode == "sidechain" then
  for _, format in ipairs({ { "LV2", uri, ARDOUR.PluginType.LV2 }, { "VST3", vst3Id, ARDOUR.PluginType.VST3 } }) do
    local name, id, kind = format[1], format[2], format[3]
    local stereo = newTrack(name .. " stereo", 2)
    local mono = newTrack(name .. " mono", 1)
    mono:set_strict_io(false)
    local onStereo, onMono = addPlugin(stereo, id, kind):to_insert(), addPlugin(mono, id, kind):to_insert()
    run()
    local stereoWiring, monoWiring = inputMap(onStereo), inputMap(onMono)
    stereo:add_sidechain(onStereo)
    run()
    local ports = onStereo:sidechain_input():n_ports():n_audio()
    local sidechainWiring = inputMap(onStereo)
    print(string.format("%s: stereo track %s; mono track %s; with a sidechain of %d ports %s", name, stereoWiring,
                        monoWiring, ports, sidechainWiring))
    check(stereoWiring == "0<0 1<1", name .. ": a stereo track feeds " .. stereoWiring)
    check(not monoWiring:find("[23]<"), name .. ": a mono track feeds the key pins: " .. monoWiring)
    check(ports == 2, string.format("%s: a new sidechain input has %d ports, not two", name, ports))
    check(sidechainWiring == "0<0 1<1 2<2 3<3", name .. ": with a sidechain the pins are fed " .. sidechainWiring)
  end
elseif mode == "vst3-presets" then
  local plugin = addPlugin(newTrack("Drums", 2), vst3Id, ARDOUR.PluginType.VST3)
  run()
  local p = plugin:to_insert():plugin(0)
  -- The folder in the home is the one Ardour lists as the user's own.
  expectFactoryPresetsOnly(presetLabels(p, true), "Ardour's VST3 preset menu")
  choosePreset(p, "Snare Crack")

  -- VST3 parameters reach Ardour normalised: the linear ones tell the settings.
  local expected = { Attack = 0.8, Sustain = 0.5, Output = (24 - 2.5) / 48, ["Soft Clip"] = 1, Mix = 1 }
  local found = 0
  for i = 0, p:parameter_count() - 1 do
    local value = expected[p:parameter_label(i)]
    if value then
      local shown = ARDOUR.LuaAPI.get_processor_param(plugin, i, true)
      found = found + 1
      check(math.abs(shown - value) < 1e-4, string.format("after choosing Snare Crack %s is %s, not %s",
                                                          p:parameter_label(i), tostring(shown), tostring(value)))
    end
  end
  check(found == 5, "the VST3 plug-in lacks a parameter: found " .. found .. " of 5")
  print("after choosing Snare Crack: the VST3 plug-in's values are the preset's")
else
  fail("unknown mode " .. mode)
end

close_session()
if #problems > 0 then fail("Ardour shows the plug-in wrongly:\n  " .. table.concat(problems, "\n  ")) end
print("as expected")
