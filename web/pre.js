// Runs before the game starts (linked in with --pre-js): the game's working folder lives in the
// browser's lasting storage (IndexedDB), loaded before main and copied back after each write.
var rompSaveDir = "/save";
Module["arguments"] = ["--data-dir", "/assets"];
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  FS.mkdir(rompSaveDir);
  FS.mount(IDBFS, {}, rompSaveDir);
  FS.chdir(rompSaveDir);
  addRunDependency("rompLoadSaves");
  FS.syncfs(true, function (err) {
    if (err) {
      Module["rompWarn"] && Module["rompWarn"]("Saved games and settings could not be loaded: " + err);
    }
    removeRunDependency("rompLoadSaves");
  });
});

// Copies the working folder into the lasting storage. A request made while a copy is under way
// waits for it and is then served by one more copy, so the last write is always kept.
(function () {
  var busy = false;
  var again = false;
  function persist() {
    if (busy) {
      again = true;
      return;
    }
    busy = true;
    Module["rompPersisting"] = true;
    FS.syncfs(false, function (err) {
      busy = false;
      if (err) {
        Module["rompWarn"] && Module["rompWarn"]("Saved games and settings could not be stored: " + err);
      }
      if (again) {
        again = false;
        persist();
      } else {
        Module["rompPersisting"] = false;
        Module["rompPersistCount"] = (Module["rompPersistCount"] || 0) + 1;
      }
    });
  }
  Module["rompPersist"] = persist;
})();

// A file the game hands to the player (F12's screenshots): offered as a download. The last one is
// kept in Module.rompLastDownload for the page's test.
Module["rompDownload"] = function (path, mimeType) {
  var data = FS.readFile(path);
  var name = path.split("/").pop();
  Module["rompLastDownload"] = { name: name, size: data.length, count: (Module["rompLastDownload"] || { count: 0 }).count + 1 };
  var url = URL.createObjectURL(new Blob([data], { type: mimeType }));
  var link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.style.display = "none";
  document.body.appendChild(link);
  link.click();
  document.body.removeChild(link);
  setTimeout(function () {
    URL.revokeObjectURL(url);
  }, 10000);
};

// The game's loop measure, every two seconds: kept for the page's test.
Module["rompReport"] = function (ticksPerSecond, framesPerSecond, meanMs, maxMs, ticks) {
  Module["rompStats"] = {
    ticksPerSecond: ticksPerSecond,
    framesPerSecond: framesPerSecond,
    meanMs: meanMs,
    maxMs: maxMs,
    ticks: ticks,
  };
};
