# The layers of the program, bottom up. Each layer is the folder of its name under src/ and one
# library, quorb_<layer>; QUORB_USES_<layer> lists every layer it may use, all of them below it. The
# libraries link only downwards, and check_layers.cmake holds every #include to the same table.
#
#   platform    the machine (screen, keyboard, clock, DOS files, heap, graphics, overlay, run time)
#   model       records, shared state, text helpers, kinds, byte codec, creature file codec, network copy
#   compiler    translation of a network into its program
#   world       creature positions, lamps, wire tables
#   species     species library management (removes species, with their creatures in the world)
#   toolkit     screen, window stack, input dialogs, keys, clock line, help viewer, info box
#   editor      the network editor, and UBERSETZE with its progress window
#   dialogs     the file dialog LADEN, LADEQUORB/SAVEQUORB, the kind dialog ART, NEUSTART
#   shell       the main program (shell/main.cpp goes into the executable, not the library)
#   evolution   mutation, mutant species, learning tables; no screen
#   simulation  the simulation core; no screen
#   generator   a program species as a C program, and building it; no screen
#   modules     the overlay modules in QUORB.OVR, resolved against the executable
# Below the machine: terminal (platform/terminal/, the front end) and scripted (platform/scripted/,
# the test machine).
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
set(QUORB_USES_species world compiler model platform)
set(QUORB_USES_toolkit species world compiler model platform)
set(QUORB_USES_editor toolkit species world compiler model platform)
set(QUORB_USES_dialogs editor toolkit species world compiler model platform)
# shell/main.cpp chooses the terminal front end.
set(QUORB_USES_shell dialogs editor toolkit species world compiler model platform terminal)
set(QUORB_USES_evolution species world compiler model platform)
set(QUORB_USES_simulation evolution species world compiler model platform)
set(QUORB_USES_generator simulation evolution species world compiler model platform)
set(QUORB_USES_modules generator simulation evolution shell dialogs editor toolkit species world compiler model platform)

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
