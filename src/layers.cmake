# The layers of the program, bottom up. Each layer is the folder of its name under src/ and one
# library, quorb_<layer>; QUORB_USES_<layer> lists the layers it uses, all of them below it, and
# only those its files include. The libraries link only downwards, and check_layers.cmake holds
# every #include to the same table. Below the machine lie terminal (platform/terminal/) and scripted
# (platform/scripted/).
#
# The folders and what they hold, in this order the README's layout table (readme_layout.cmake):
#   src/platform/            the machine: text screen, keyboard, clock, video cursor, console, DOS files, heap, graphics, overlay manager, run time
#   src/platform/terminal/   the ncursesw terminal front end
#   src/platform/scripted/   the scripted machine the tests, benchmarks and fuzz targets run the program on
#   src/model/               records and shared state, text helpers, kinds, byte codec, creature file codec, network copy
#   src/compiler/            the translation of a network into its program
#   src/world/               creature positions, lamps, wire tables
#   src/species/             species library management (removes species, with their creatures in the world)
#   src/toolkit/             screen primitives, window stack, line editor and dialogs, keys, key bar, clock, help viewer, info box
#   src/editor/              the network editor, and UBERSETZE with its progress window
#   src/dialogs/             the file dialog LADEN, LADEQUORB/SAVEQUORB, the kind dialog ART, the start banner NEUSTART
#   src/shell/               the main program: start-up, settings file, main menu, exit procedure (shell/main.cpp goes into the executable, not the library)
#   src/evolution/           mutation, mutant species, learning tables and hill climbing; no screen
#   src/simulation/          the simulation core: world, tick, world files; no screen
#   src/generator/           a program species as a C program, and building it; no screen
#   src/modules/             the overlay modules, built into `QUORB.OVR` and resolved against the executable
#   tests/                   unit and scenario tests (GoogleTest), end-to-end tests in tmux (`tests/e2e`), fuzz targets (`tests/fuzz`)
#   bench/                   benchmarks
#   tools/                   helper programs and scripts
set(QUORB_LAYERS platform model compiler world species toolkit editor dialogs shell evolution simulation generator)
# The layers of the released program, in the executable (QUORB.OVR calls into all of them).
set(QUORB_PROGRAM_LAYERS platform model compiler world species toolkit editor dialogs shell evolution simulation
  generator)

set(QUORB_USES_platform)
set(QUORB_USES_terminal platform)
set(QUORB_USES_scripted platform)
set(QUORB_USES_model platform)
set(QUORB_USES_compiler model platform)
set(QUORB_USES_world compiler model platform)
set(QUORB_USES_species world model platform)
set(QUORB_USES_toolkit model platform)
set(QUORB_USES_editor toolkit species compiler model platform)
set(QUORB_USES_dialogs editor toolkit species model platform)
# shell/main.cpp chooses the terminal front end.
set(QUORB_USES_shell dialogs editor toolkit species model platform terminal)
set(QUORB_USES_evolution species compiler model platform)
set(QUORB_USES_simulation evolution species world compiler model platform)
set(QUORB_USES_generator simulation model platform)
set(QUORB_USES_modules generator simulation evolution shell dialogs editor toolkit species compiler model platform)

# The layer of a path below src/: its first folder, the front end and the test machine apart.
function(quorb_layer_of path result)
  if(path MATCHES "^platform/terminal/")
    set(${result} terminal PARENT_SCOPE)
  elseif(path MATCHES "^platform/scripted/")
    set(${result} scripted PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${result} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${result} "" PARENT_SCOPE)
  endif()
endfunction()
