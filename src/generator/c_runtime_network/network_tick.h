/* The neurodes and the tick of the small network of network_constants.h. */
static void neurodes_1_to_1(void)
{
    if (!(alt[2]) && alt[0] + alt[1] >= 1) neu[3] = 1;
}

static void tick(void)
{
    memset(neu, 0, sizeof neu);
    sense();
    neurodes_1_to_1();
    act();
    memcpy(alt, neu, sizeof alt);
}
