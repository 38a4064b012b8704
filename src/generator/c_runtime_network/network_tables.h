/* The tables of the small network of network_constants.h. */
#define BYTE_ZAHL 0
#define BYTE_AUS 1
/* The extra element behind the BYTES real ones gives the array a size of at least 1, since C has
   no arrays of size 0. */
static unsigned char byte_value[BYTES + 1] = { 0, 0, 0 };
#define PORT_888 0
#define PORT_889 1
static const unsigned long port_number[PORTS + 1] = { 888, 889, 0 };
static unsigned char port_value[PORTS + 1];

/* The closing SENSE_NOTHING row stands outside the count, so a loop up to SENSORS does not reach
   it. */
static const struct sensor sensors[SENSORS + 1] = {
    { SENSE_KEY, -1, 0, 0 },
    { SENSE_BYTE, BYTE_ZAHL, 1, 1 },
    { SENSE_PORT, PORT_888, 2, 2 },
    { SENSE_NOTHING, -1, -1, -1 }
};

static const struct actor actors[ACTORS + 1] = {
    { "0AUS", ACT_BYTE, BYTE_AUS, 0, 3, 0, 0, "", 0, 0, 0U },
    { "1PA", ACT_PORT, PORT_889, 1, 3, 0, 0, "", 0, 0, 0U },
    { "GRUSS", ACT_SCREEN, -1, -1, 3, 2, 1, "HALLO", 5, 30, 0U },
    { "TON", ACT_SOUND, -1, -1, 0, 0, 0, "", 0, 0, 440U },
    { "", ACT_OTHER, -1, -1, -1, 0, 0, "", 0, 0, 0U }
};

static const struct input_name input_names[] = {
    { "ZAHL", BYTE_ZAHL },
    { "", -1 }
};
#define INPUT_NAMES 1

/* AUS and 889 both carry index 1, BYTE_AUS and PORT_889; the middle field, 0 for the byte and 1
   for the port, tells which table the index belongs to. */
static const struct output outputs[] = {
    { "AUS", 0, BYTE_AUS },
    { "889", 1, PORT_889 },
    { "", 0, -1 }
};
#define OUTPUTS 2

static const char *const glyph[256] = {
    "", "\342\230\272", "\342\230\273", "\342\231\245", "\342\231\246", "\342\231\243", "\342\231\240", "\342\200\242",
    " ", "!", "\"", "#", "$", "%", "&", "'"
};
