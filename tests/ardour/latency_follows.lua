-- Rolls a session headless (Dummy backend) with the plug-in on a stereo
-- track and moves Lookahead while it rolls, as the Lua file arg[1] says:
--   { plugin = NAME, dir = DIR, name = NAME, rate = RATE, lookahead = INDEX,
--     steps = { normalised value, ... }, wait = SECONDS }.
-- After each step it watches, every 5 ms for `wait` seconds, the latency
-- Ardour reports for the plug-in and the latency it compensates on the
-- track, and prints
--   step VALUE plugin=N route=N after=MS rolling=yes|no
-- with the values at the end of the wait and the time (ms after the step)
-- when they last changed. Nothing switches the plug-in off and on. "done"
-- ends a run that worked (the tool exits 0 even when a script fails).
local function say(...)
  print(...)
  io.stdout:flush()
end

local function run(want)
  if not AudioEngine:set_backend("None (Dummy)", "", "") then
    return "no Dummy backend (is hide-dummy-backend off in the config?)"
  end
  local s = create_session(want.dir, want.name, want.rate)
  if not s then return "could not create the session " .. want.dir end
  local track = s:new_audio_track(2, 2, nil, 1, "Gate", ARDOUR.PresentationInfo.max_order,
                                  ARDOUR.TrackMode.Normal, true):front()
  local plugin = ARDOUR.LuaAPI.new_plugin(s, want.plugin, ARDOUR.PluginType.LXVST, "")
  if plugin:isnil() then
    return "Ardour does not know the plug-in " .. want.plugin .. " (scanner cache missing or stale)"
  end
  if track:add_processor_by_index(plugin, 0, nil, true) ~= 0 then
    return "could not add the plug-in to the track"
  end
  local insert = plugin:to_insert()
  local function reading()
    return insert:signal_latency(), track:signal_latency()
  end

  s:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  for _ = 1, 400 do
    if s:transport_rolling() then break end
    ARDOUR.LuaAPI.usleep(5000)
  end
  if not s:transport_rolling() then return "the session does not roll" end
  ARDOUR.LuaAPI.usleep(200000)
  local p, r = reading()
  say(string.format("start plugin=%d route=%d", p, r))

  for _, value in ipairs(want.steps) do
    if not ARDOUR.LuaAPI.set_processor_param(plugin, want.lookahead, value) then
      return "could not set Lookahead"
    end
    local t0 = ARDOUR.LuaAPI.monotonic_time()
    local seen_p, seen_r = reading()
    local changed_at = 0
    while ARDOUR.LuaAPI.monotonic_time() - t0 < want.wait * 1000000 do
      ARDOUR.LuaAPI.usleep(5000)
      local np, nr = reading()
      if nr ~= seen_r or np ~= seen_p then
        seen_p, seen_r = np, nr
        changed_at = (ARDOUR.LuaAPI.monotonic_time() - t0) // 1000
      end
    end
    say(string.format("step %.17g plugin=%d route=%d after=%d rolling=%s", value, seen_p, seen_r, changed_at,
                      s:transport_rolling() and "yes" or "no"))
  end
  s:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  close_session()
end

local problem = run(dofile(arg[1]))
if problem then
  say("error: " .. problem)
else
  say("done")
end
