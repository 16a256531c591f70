-- What the Ardour checks share (ardour-session.lua, ardour-host.lua): starting the dummy audio
-- backend, letting it run, inserting a plug-in and finding an LV2 plug-in's parameter controls.
-- Loaded with dofile from the folder in ARDOUR_CHECKS_DIR (ardour-session.sh sets it); returns
-- its functions in a table.

local common = {}

common.uri = "https://www.vantrel-engineering.com/plugins/orvane-transient"

-- ARDOUR::PluginPropertyAutomation, the kind of control Ardour makes for an LV2 patch:writable
-- property; its Lua bindings do not name it.
local pluginPropertyAutomation = 8

function common.fail(message)
  error(message, 0)
end

function common.sortedKeys(map)
  local keys = {}
  for key in pairs(map) do keys[#keys + 1] = key end
  table.sort(keys)
  return keys
end

function common.startEngine()
  AudioEngine:set_backend("None (Dummy)", "", "")
  if AudioEngine:start(false) ~= 0 then common.fail("the dummy audio backend did not start") end
end

-- Lets the engine run some cycles: an LV2 plug-in takes parameter changes, reports its latency
-- and talks to the host while it runs.
function common.run()
  for _ = 1, 20 do ARDOUR.LuaAPI.wait_for_process_callback(1, 1) end
  ARDOUR.LuaAPI.usleep(200000)
  for _ = 1, 20 do ARDOUR.LuaAPI.wait_for_process_callback(1, 1) end
end

-- Inserts the plug-in with this ID (the LV2 URI by default) first on the track.
function common.addPlugin(track, id, kind)
  id, kind = id or common.uri, kind or ARDOUR.PluginType.LV2
  local plugin = ARDOUR.LuaAPI.new_plugin(Session, id, kind, "")
  if plugin:isnil() then common.fail("Ardour cannot find the plug-in " .. id .. " (LV2_PATH, VST3_PATH)") end
  if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then common.fail("Ardour cannot insert the plug-in") end
  return plugin
end

-- The LV2 plug-in's parameter controls, by parameter ID. Ardour names each after its
-- property's URI and numbers it by the URI's URID, which only Ardour knows; the first few
-- thousand cover it.
function common.propertyControls(plugin)
  local controls = {}
  local automatable = plugin:to_insert():to_automatable()
  for id = 0, 4096 do
    local control = automatable:automation_control(Evoral.Parameter(pluginPropertyAutomation, 0, id), false)
    if not control:isnil() then
      local parameter = control:name():match("^property%-" .. common.uri:gsub("%p", "%%%0") .. ":(.+)$")
      if parameter then controls[parameter] = control end
    end
  end
  return controls
end

return common
