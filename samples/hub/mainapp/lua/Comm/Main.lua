-- The hub's entry script. Main says what content the hub runs on and which games are
-- installed, then makes sure the games are there: "paint" is fetched in the foreground
-- (DownloadSonApp) when missing, and "blocks" is handed to the background downloader
-- (BGDDownloadSonApp), which does nothing when it is installed already. Once every game is
-- there the hub opens the puzzle through the loading page a few seconds later; the puzzle's own
-- Main runs in a fresh Lua host and comes back, and this Main runs again in another fresh host,
-- which opens the blocks game the same way when it is installed.
local Tool = require("Tool")

local SUB_APPS = {"puzzle", "paint", "blocks"}
-- Sub-app versions are server folders; 0 asks for the hub's own wrapVersion.
local PAINT_VERSION = 0
local BLOCKS_VERSION = "2"

-- Seconds between every game being there and the visit to the puzzle.
local VISIT_AFTER = 3

local function say(text)
  Debug.Log("Main>> " .. text)
end

-- Leaves the hub for a game: the loading scene tears this stage (and this Lua host) down.
local function visit(app)
  StartCoroutine(function()
    WaitForSeconds(VISIT_AFTER)
    say("opening " .. app .. " through the loading page")
    local canvas = GameObject.Find("[MainAppLoading]")
    if canvas then Object.Destroy(canvas) end
    LuaManager.SetNextApp(app)
    SceneManager.LoadScene("Loading")
  end)
end

local function visit_puzzle()
  visit("puzzle")
end

-- Logs a download's progress at every quarter, so the run shows it moving.
local function progress_logger(name)
  local next_mark = 0.25
  return function(p)
    while p >= next_mark and next_mark <= 1 do
      say(string.format("%s download %d%%", name, math.floor(next_mark * 100 + 0.5)))
      next_mark = next_mark + 0.25
    end
  end
end

-- One sticker for every start of the hub, kept in the key-value store so that the count
-- survives restarts.
local function count_sticker()
  local db = SQLite.Instance
  local stickers = db:GetValue("Hub", "stickers", 0) + 1
  db:SetValue("Hub", "stickers", stickers)
  say(string.format("stickers: %d", stickers))
end

local function start_background(updater)
  local bg = AppBackgroundDownload.Instance()
  bg.OnBGDProgress = progress_logger("blocks (background)")
  bg.OnBGDComplete = function(name)
    say("background download finished: " .. name .. " installed=" .. tostring(updater:IsAppIsInstalled(name)))
    visit_puzzle()
  end
  bg.OnBGDFail = function(name)
    say("background download failed: " .. name)
  end
  say("asking for blocks in the background")
  updater:BGDDownloadSonApp({"blocks"}, {BLOCKS_VERSION}, DownloadFileEnum.LuaFile + DownloadFileEnum.ABFile, "", "")
end

function Main()
  local before = LuaManager.PreviousApp()
  if before ~= "" then
    say("back from " .. before .. " in a fresh Lua host")
    if before == "puzzle" and AppUpdateAndDownloader.Instance():IsAppIsInstalled("blocks") then visit("blocks") end
    return
  end
  say(string.format("running %s (packaged resVersion %d, server wrapVersion %d)", Tool.VERSION,
                    AppConst.resVersion, AppConst.wrapVersion))
  say(Tool.Greeting())
  count_sticker()
  local has_news, news = pcall(require, "Comm.News")
  say("news: " .. (has_news and news.headline or "none in this version"))
  say(string.format("bubbles reused from the pool: %d of 3", require("Comm.Bubbles").Blow(3)))

  local updater = AppUpdateAndDownloader.Instance()
  local installed, missing = {}, {}
  for _, name in ipairs(SUB_APPS) do
    if updater:IsAppIsInstalled(name) then
      installed[#installed + 1] = name
    else
      missing[#missing + 1] = name
    end
  end
  say("installed sub-apps: " .. (#installed > 0 and Tool.Join(installed) or "none"))
  say("missing sub-apps: " .. (#missing > 0 and Tool.Join(missing) or "none"))

  if updater:IsAppIsInstalled("paint") then
    start_background(updater)
    if #missing == 0 then visit_puzzle() end
    return
  end
  updater.OnProgress = progress_logger("paint")
  updater.OnComplete = function(name)
    say("download finished: " .. name .. " installed=" .. tostring(updater:IsAppIsInstalled(name)))
    start_background(updater)
  end
  updater.OnFail = function(name)
    say("download failed: " .. name)
  end
  say("downloading paint")
  updater:DownloadSonApp("paint", PAINT_VERSION)
end

-- Scene loads while the hub runs; the hub has one scene, so this only notes it.
function OnLevelWasLoaded(name)
  say("scene loaded: " .. name)
end
