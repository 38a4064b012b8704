/* A small network in place of a generated one's: a key, an input byte and an input port feed an
   output byte, an output port and a screen text through one neurode; a loudspeaker. */
#define PAUSE_MS 100L
#define DEFAULT_TICKS 10UL
#define WIRES 4
#define SENSORS 3
#define ACTORS 4
#define BYTES 2
#define PORTS 2
