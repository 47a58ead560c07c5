// Emscripten helpers that SDL's inline JavaScript (its audio) calls but does not ask for: the page
// calls tarpeth_sdl_helpers() once, which pulls them into the build.
mergeInto(LibraryManager.library, {
  tarpeth_sdl_helpers__deps: ["$autoResumeAudioContext", "$dynCall"],
  tarpeth_sdl_helpers: function () {},
});
