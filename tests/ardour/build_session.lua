-- Builds an Ardour session for the render comparison, headless, with the
-- Dummy backend, as the Lua file arg[1] describes it: it returns
--   { plugin = NAME, dir = DIR, name = NAME, rate = RATE,
--     params = { [index] = normalised value, ... } }.
-- The session has one stereo track holding the plug-in first in its chain,
-- both panners (the track's and the master's) bypassed and no fades, so that
-- the master bus carries exactly what the plug-in gives out. The clip is put
-- into the saved session by the caller: the Lua API imports no files.
-- Prints the parameters as Ardour holds them, its export pre-roll, "session
-- DIR NAME" when the session is saved and "done" at the end;
-- the caller trusts nothing else (the tool exits 0 even when a script fails).
-- One session per run: a third create_session in one run of ardour7-lua
-- hangs.
local function say(...)
  print(...)
  io.stdout:flush()
end

local function build(want)
  if not AudioEngine:set_backend("None (Dummy)", "", "") then
    return "no Dummy backend (is hide-dummy-backend off in the config?)"
  end
  local s = create_session(want.dir, want.name, want.rate)
  if not s then return "could not create the session " .. want.dir end
  if s:nominal_sample_rate() ~= want.rate then
    return "the session runs at " .. s:nominal_sample_rate() .. " Hz, not " .. want.rate
  end
  s:cfg():set_use_region_fades(false)
  s:cfg():set_use_transport_fades(false)
  s:cfg():set_use_monitor_fades(false)
  local track = s:new_audio_track(2, 2, nil, 1, "Gate", ARDOUR.PresentationInfo.max_order,
                                  ARDOUR.TrackMode.Normal, true):front()
  local plugin = ARDOUR.LuaAPI.new_plugin(s, want.plugin, ARDOUR.PluginType.LXVST, "")
  if plugin:isnil() then
    -- The session tool knows plug-ins only from the scanner's cache, and
    -- drops an entry that is not newer than the plug-in file.
    return "Ardour does not know the plug-in " .. want.plugin .. " (scanner cache missing or stale)"
  end
  if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then
    return "could not add the plug-in to the track"
  end
  for index, value in pairs(want.params) do
    if not ARDOUR.LuaAPI.set_processor_param(plugin, index, value) then
      return "could not set parameter " .. index
    end
    say(string.format("param %d %.17g", index, ARDOUR.LuaAPI.get_processor_param(plugin, index)))
  end
  -- The panners of a stereo track and of the master are not unity for every
  -- position and width: bypassed, the channels pass as they are.
  track:panner_shell():set_bypassed(true)
  s:master_out():panner_shell():set_bypassed(true)
  track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorDisk, PBD.GroupControlDisposition.NoGroup)
  -- Before an export Ardour runs the session this long on silence.
  say(string.format("export-preroll %.17g", ARDOUR.config():get_export_preroll()))
  s:save_state("", false, false, false, false, false)
  say("session " .. want.dir .. " " .. want.name)
  close_session()
end

local problem = build(dofile(arg[1]))
if problem then
  say("error: " .. problem)
else
  say("done")
end
