-- Ardour's own session code (ardour7-lua, no GUI, the dummy audio backend) saves and reopens a
-- project with the plug-in on a track, finding the plug-in through LV2_PATH.
--
--   ardour7-lua ardour-session.lua save   FOLDER NAME   a new session: a stereo track "Drums"
--       with the plug-in, every setting away from its default and the plug-in bypassed, saved
--   ardour7-lua ardour-session.lua reopen FOLDER NAME   loads that session, saves it again and
--       checks what the plug-in gave Ardour to keep: every setting as saved, the parameters the
--       saving release did not have at their defaults, the bypass, and the latency
--
-- Ardour keeps an LV2 plug-in's settings as the plug-in's own state (plugins/<id>/state<n>/
-- state.ttl, written through the LV2 state interface); its parameters are patch:writable
-- properties, which Ardour 7 sets but never reads back, so the state is where they are read.
-- A failed check ends the script with an error, which makes ardour7-lua exit with status 1.

local common = dofile(os.getenv("ARDOUR_CHECKS_DIR") .. "/ardour-common.lua")
local fail, sortedKeys, startEngine, run, addPlugin = common.fail, common.sortedKeys, common.startEngine, common.run, common.addPlugin
local mode, folder, name = arg[1], arg[2], arg[3]
assert(mode and folder and name, "usage: ardour-session.lua save|reopen FOLDER NAME")

-- The plug-in's parameters by ID, in plain values: what the project is saved with, and the
-- parameters added after it at their defaults (Low Cut and High Cut off, Key internal).
local saved = { attack = 42, sustain = -37, speed = 8, length = 600, clip = 1, mix = 75, output = -3.5,
                lookahead = 2.5, clipGuard = 1 }
local addedLater = { focusLow = 20, focusHigh = 20000, key = 0 }
local lookaheadSamples = 120 -- 2.5 ms at 48 kHz

local function readFile(path)
  local file = io.open(path, "rb")
  if not file then fail("cannot read " .. path) end
  local text = file:read("a")
  file:close()
  return text
end

-- JUCE's base64 ("<size>.<chars>", six bits a character, lowest bit first).
local function juceBase64(text)
  local alphabet = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
  local size, chars = text:match("^(%d+)%.(.*)$")
  size = tonumber(size)
  local bytes = {}
  for i = 1, size do bytes[i] = 0 end
  local bit = 0
  for c in chars:gmatch(".") do
    local value = alphabet:find(c, 1, true) - 1
    for b = 0, 5 do
      local index = (bit >> 3) + 1
      if index <= size and (value >> b) & 1 == 1 then bytes[index] = bytes[index] | (1 << (bit & 7)) end
      bit = bit + 1
    end
  end
  local out = {}
  for i = 1, size do out[i] = string.char(bytes[i]) end
  return table.concat(out)
end

-- The plug-in's values in the state Ardour saved last for it, by parameter ID, and how Ardour
-- feeds its inputs ("track channel>plug-in input" pairs).
local function savedValues(plugin)
  local id = plugin:to_stateful():id():to_s()
  local session = readFile(folder .. "/" .. name .. ".ardour")
  local at = session:find('<Processor id="' .. id .. '"', 1, true)
  if not at then fail("the saved session has no processor " .. id) end
  local processor = session:sub(at, session:find("</Processor>", at, true))
  local inputs = {}
  for from, to in (processor:match("<InputMap%-0>(.-)</InputMap%-0>") or ""):gmatch('type="audio" from="(%d+)" to="(%d+)"') do
    inputs[#inputs + 1] = from .. ">" .. to
  end
  local stateDir = processor:match('state%-dir="([^"]+)"')
  if not stateDir then fail("Ardour saved no state for the plug-in") end
  local state = readFile(folder .. "/plugins/" .. id .. "/" .. stateDir .. "/state.ttl")
  local encoded = state:match(':StateString>%s+"([^"]+)"')
  if not encoded then fail("the plug-in's state has no StateString") end
  local values = {}
  for parameter, value in juceBase64(encoded):gmatch('<PARAM id="([^"]+)" value="([^"]+)"') do
    values[parameter] = tonumber(value)
  end
  return values, id .. "/" .. stateDir, table.concat(inputs, " ")
end

local function expectNear(what, actual, expected, problems)
  if actual == nil or math.abs(actual - expected) > 1e-3 * math.max(1, math.abs(expected)) then
    problems[#problems + 1] = string.format("%s: %s, expected %s", what, tostring(actual), tostring(expected))
  else
    print(string.format("  %-10s %s", what, tostring(actual)))
  end
end

startEngine()

if mode == "save" then
  if not create_session(folder, name, 48000) then fail("Ardour cannot create a session in " .. folder) end
  local track = Session:new_audio_track(2, 2, nil, 1, "Drums", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
  local plugin = addPlugin(track)
  local controls = common.propertyControls(plugin)
  for parameter, value in pairs(saved) do
    if not controls[parameter] then fail("Ardour shows no control for " .. parameter) end
    controls[parameter]:set_value(value, PBD.GroupControlDisposition.NoGroup)
  end
  plugin:to_insert():enable(false) -- the track's bypass switch: the plug-in's "enabled" port
  run()
  print("latency " .. plugin:signal_latency())
  Session:save_state("", false, false, false, false, false)
  local values = savedValues(plugin)
  local problems = {}
  for _, parameter in ipairs(sortedKeys(saved)) do expectNear(parameter, values[parameter], saved[parameter], problems) end
  expectNear("bypass", values.bypass, 1, problems)
  if #problems > 0 then fail("the plug-in did not take every setting:\n  " .. table.concat(problems, "\n  ")) end
  close_session()
elseif mode == "reopen" then
  if not load_session(folder, name) then fail("Ardour cannot load the session " .. folder .. "/" .. name) end
  local track = Session:route_by_name("Drums")
  if track:isnil() then fail("the session has no track Drums") end
  local plugin = track:nth_plugin(0)
  if plugin:isnil() or plugin:to_insert():isnil() then fail("the plug-in did not load on the track") end
  local insert = plugin:to_insert()
  print("plug-in: " .. insert:plugin(0):name() .. ", inputs " .. insert:natural_input_streams():n_audio()
        .. ", outputs " .. insert:natural_output_streams():n_audio() .. ", fed by the track's "
        .. insert:input_streams():n_audio() .. " channels")
  run()

  local problems = {}
  if insert:enabled() then problems[#problems + 1] = "the plug-in is no longer bypassed" end


  -- A new instance at its defaults on another track tells the latency without lookahead.
  local other = Session:new_audio_track(2, 2, nil, 1, "Reference", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
  local fresh = addPlugin(other)
  run()
  print("latency " .. plugin:signal_latency() .. " (a new instance: " .. fresh:signal_latency() .. ")")
  if plugin:signal_latency() ~= fresh:signal_latency() + lookaheadSamples then
    problems[#problems + 1] = string.format("latency %d, expected %d + %d for the lookahead", plugin:signal_latency(),
                                            fresh:signal_latency(), lookaheadSamples)
  end

  Session:save_state("", false, false, false, false, false)
  local values, where, inputs = savedValues(plugin)
  -- The track's two channels go to the main inputs alone; the key input stays unfed.
  print("track channels to plug-in inputs: " .. inputs)
  if inputs ~= "0>0 1>1" then problems[#problems + 1] = "the track feeds the plug-in's inputs as " .. inputs end
  print("values in the state the plug-in gave Ardour (plugins/" .. where .. "):")
  for _, parameter in ipairs(sortedKeys(saved)) do expectNear(parameter, values[parameter], saved[parameter], problems) end
  expectNear("bypass", values.bypass, 1, problems)
  for _, parameter in ipairs(sortedKeys(addedLater)) do
    expectNear(parameter, values[parameter], addedLater[parameter], problems)
  end
  close_session()
  if #problems > 0 then fail("the reopened project differs:\n  " .. table.concat(problems, "\n  ")) end
  print("the project reopened as it was saved")
else
  fail("unknown mode " .. mode)
end
