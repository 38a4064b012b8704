/* The fixed part of every program that Quorb's program generator writes. Each #include "network_*.h"
   below stands for the network's own part: the generator puts that text in its place. The files of
   those names beside this one hold a small network, so that the build compiles this file as C99.
   It is valid C++ too: a C compiler takes NAME.C for C++ unless told -x c. */
#define _POSIX_C_SOURCE 200809L

#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include "network_constants.h"

enum sense_kind { SENSE_KEY, SENSE_BYTE, SENSE_PORT, SENSE_NOTHING };
struct sensor {
    enum sense_kind kind;
    int record;             /* SENSE_BYTE: into byte_value, SENSE_PORT: into port_value */
    int bit;                /* 0..7; -1 for none */
    int wire;               /* -1: no arrow leaves it */
};

enum act_kind { ACT_BYTE, ACT_PORT, ACT_SCREEN, ACT_SOUND, ACT_OTHER };
struct actor {
    const char *csv_name;   /* the name as a field of the actor CSV (UTF-8) */
    enum act_kind kind;
    int record;             /* ACT_BYTE: into byte_value, ACT_PORT: into port_value */
    int bit;
    int wire;               /* -1: no arrow ends on it */
    int column, row;        /* ACT_SCREEN: where its text goes */
    const char *text;       /* ACT_SCREEN: code page 437 */
    int length;
    int attribute;
    unsigned frequency;     /* ACT_SOUND: Hz */
};

/* An input byte by its name, as --in NAME=VALUE finds it: upper case, umlauts without their dots,
   without trailing blanks. */
struct input_name {
    const char *key;
    int record;
};

/* What --outputs shows: an output byte by its name or an output port by its number. */
struct output {
    const char *label;
    int is_port;
    int record;
};

#include "network_tables.h"

/* ---- The tick's steps ---- */

static unsigned char alt[WIRES + 1];   /* the wires after the previous tick */
static unsigned char neu[WIRES + 1];   /* the wires being made */
static unsigned key_of_tick;           /* the code of the key of this tick, 0 for none */
static unsigned long tick_number;
static unsigned char screen_cell[25][80][2];  /* character (code page 437) and attribute */
static FILE *actor_log;
static int sound_started;

static int bit_of(unsigned value, int bit)
{
    return bit >= 0 && bit < 8 && ((value >> bit) & 1u) != 0;
}

static void set_bit(unsigned char *value, int bit, int on)
{
    if (bit < 0 || bit > 7) return;
    if (on) *value = (unsigned char)(*value | (1u << bit));
    else *value = (unsigned char)(*value & ~(1u << bit));
}

/* Step 1: each sensor sets its wire in neu from the bit of its byte, port or key. */
static void sense(void)
{
    int i;
    for (i = 0; i < SENSORS; ++i) {
        const struct sensor *s = &sensors[i];
        unsigned value = 0;
        switch (s->kind) {
        case SENSE_KEY: value = key_of_tick; break;
        case SENSE_BYTE: value = s->record >= 0 ? byte_value[s->record] : 0u; break;
        case SENSE_PORT: value = port_value[s->record]; break;
        case SENSE_NOTHING: break;
        }
        if (s->wire >= 0 && bit_of(value, s->bit)) neu[s->wire] = 1;
    }
}

static void write_text(const struct actor *a)
{
    int i;
    if (a->row >= 25) return;
    for (i = 0; i < a->length && a->column + i < 80; ++i) {
        screen_cell[a->row][a->column + i][0] = (unsigned char)a->text[i];
        screen_cell[a->row][a->column + i][1] = (unsigned char)a->attribute;
    }
}

/* Step 3: the actors read neu. A change of an actor's wire is written to the actor CSV. */
static void act(void)
{
    int i;
    for (i = 0; i < ACTORS; ++i) {
        const struct actor *a = &actors[i];
        if (a->wire < 0 || alt[a->wire] == neu[a->wire]) continue;
        if (actor_log != NULL) fprintf(actor_log, "%lu,1,%s,%d\n", tick_number, a->csv_name, neu[a->wire] ? 1 : 0);
        if (a->kind == ACT_SOUND && neu[a->wire]) sound_started = 1;
    }
    for (i = 0; i < ACTORS; ++i) {
        const struct actor *a = &actors[i];
        int on = a->wire >= 0 && neu[a->wire] != 0;
        switch (a->kind) {
        case ACT_BYTE: if (a->record >= 0) set_bit(&byte_value[a->record], a->bit, on); break;
        case ACT_PORT: set_bit(&port_value[a->record], a->bit, on); break;
        case ACT_SCREEN: if (on) write_text(a); break;
        case ACT_SOUND: break;
        case ACT_OTHER: break;
        }
    }
}

#include "network_tick.h"

/* What Quorb looks for in a file it is about to replace: it wrote this program. Declared extern
   first, so that C++ keeps it too. */
extern const char quorb_generator_mark[];
const char quorb_generator_mark[] = "written by Quorb's program generator";

/* ---- Inputs from the command line ---- */

static const char *program_name = "programm";

/* usage() and refuse() end the program; a compiler that is told so knows what follows them. */
#if defined(__GNUC__)
#define ENDS_PROGRAM __attribute__((noreturn))
#else
#define ENDS_PROGRAM
#endif
static void usage(void) ENDS_PROGRAM;
static void refuse(const char *what, const char *text) ENDS_PROGRAM;

static void usage(void)
{
    fprintf(stderr,
            "Aufruf: %s [--in NAME=WERT] [--port N=WERT]\n"
            "          interaktiv im Terminal: Tasten an das Netz (auch Strg+Z und Strg+C),\n"
            "          Esc zweimal beendet\n"
            "        %s --ticks N [--keys TAKT:CODE,...] [--in NAME=WERT] [--port N=WERT]\n"
            "           [--actors DATEI] [--screen DATEI] [--outputs]\n"
            "          N Takte ohne Terminal; --actors schreibt takt,nummer,aktor,zustand\n",
            program_name, program_name);
    exit(2);
}

/* The wrong argument as the message quotes it: at most 40 characters, control characters as \xNN. */
static void refuse(const char *what, const char *text)
{
    size_t at, characters = 0;
    fprintf(stderr, "%s: %s: ", program_name, what);
    for (at = 0; text[at] != '\0'; ++at) {
        unsigned char c = (unsigned char)text[at];
        if ((c & 0xC0) != 0x80 && characters++ == 40) {
            fputs("...", stderr);
            break;
        }
        if (c < 0x20 || c == 0x7F) fprintf(stderr, "\\x%02X", c);
        else fputc(c, stderr);
    }
    fputc('\n', stderr);
    exit(2);
}

/* A number, decimal or hexadecimal after 0x, of at most `most`; the whole text. */
static int read_number(const char *text, unsigned long most, unsigned long *value)
{
    int base = 10;
    unsigned long v = 0;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text += 2;
    }
    if (*text == '\0') return 0;
    for (; *text != '\0'; ++text) {
        int digit;
        if (*text >= '0' && *text <= '9') digit = *text - '0';
        else if (base == 16 && *text >= 'a' && *text <= 'f') digit = *text - 'a' + 10;
        else if (base == 16 && *text >= 'A' && *text <= 'F') digit = *text - 'A' + 10;
        else return 0;
        v = v * (unsigned long)base + (unsigned long)digit;
        if (v > most) return 0;
    }
    *value = v;
    return 1;
}

/* The code page 437 byte of the UTF-8 character at `text`; its length in *size. */
static int cp437_of(const char *text, size_t *size)
{
    int b;
    unsigned char lead = (unsigned char)text[0];
    *size = 1;
    if (lead < 0x80) return lead;
    for (b = 1; b < 256; ++b) {
        size_t n = strlen(glyph[b]);
        if (b >= 0x20 && b < 0x7F) continue;
        if (n > 1 && strncmp(text, glyph[b], n) == 0) {
            *size = n;
            return b;
        }
    }
    /* Greek beta and mu, which the PC's sharp s and micro sign stand for as well */
    if (strncmp(text, "\316\262", 2) == 0 || strncmp(text, "\316\274", 2) == 0) {
        *size = 2;
        return text[1] == '\262' ? 0xE1 : 0xE6;
    }
    while ((text[*size] & 0xC0) == 0x80) ++*size;
    return '?';
}

static int folded(int c)
{
    if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
    switch (c) {
    case 132: case 142: return 'A';
    case 129: case 154: return 'U';
    case 148: case 153: return 'O';
    default: return c;
    }
}

/* NAME=VALUE: every input byte of that name takes the value; the name is the whole text before the
   last '=', compared without trailing blanks and without regard to case and umlaut dots. */
static void set_input(const char *argument)
{
    char key[64];
    size_t at = 0, size;
    int i, found = 0;
    unsigned long value;
    const char *equals = strrchr(argument, '=');
    const char *p;
    if (equals == NULL || !read_number(equals + 1, 255, &value)) refuse("--in NAME=WERT erwartet", argument);
    for (p = argument; p < equals && at + 1 < sizeof key; p += size)
        key[at++] = (char)folded(cp437_of(p, &size));
    while (at > 0 && key[at - 1] == ' ') --at;
    key[at] = '\0';
    for (i = 0; i < INPUT_NAMES; ++i) {
        if (strcmp(input_names[i].key, key) != 0) continue;
        byte_value[input_names[i].record] = (unsigned char)value;
        found = 1;
    }
    if (!found) refuse("kein Eingabebyte dieses Namens", argument);
}

/* N=VALUE: the input or output port N takes the value; a port the network does not use is left. */
static void set_port(const char *argument)
{
    char number[8];
    unsigned long port, value;
    int i;
    const char *equals = strchr(argument, '=');
    size_t length = equals == NULL ? 0 : (size_t)(equals - argument);
    if (length == 0 || length >= sizeof number) refuse("--port N=WERT erwartet", argument);
    memcpy(number, argument, length);
    number[length] = '\0';
    if (!read_number(number, 65535, &port) || !read_number(equals + 1, 255, &value))
        refuse("--port N=WERT erwartet", argument);
    for (i = 0; i < PORTS; ++i)
        if (port_number[i] == port) port_value[i] = (unsigned char)value;
}

struct key_press {
    unsigned long tick;
    unsigned code;
    unsigned long order;
};
static struct key_press *key_script;
static unsigned long key_count, key_capacity;

/* TICK:CODE,...: the key with CODE is pressed in tick TICK; of two in one tick the later counts. */
static void add_keys(const char *list)
{
    const char *p = list;
    while (*p != '\0') {
        char item[32];
        const char *end = strchr(p, ',');
        size_t length = end == NULL ? strlen(p) : (size_t)(end - p);
        char *colon;
        unsigned long tick = 0, code = 0;
        if (length == 0 || length >= sizeof item) refuse("--keys TAKT:CODE,... erwartet", list);
        memcpy(item, p, length);
        item[length] = '\0';
        colon = strchr(item, ':');
        if (colon == NULL) refuse("--keys TAKT:CODE,... erwartet", list);
        *colon = '\0';
        if (!read_number(item, 4000000000UL, &tick) || tick == 0 || !read_number(colon + 1, 255, &code))
            refuse("--keys TAKT:CODE,... erwartet", list);
        if (key_count == key_capacity) {
            key_capacity = key_capacity == 0 ? 64 : key_capacity * 2;
            key_script = (struct key_press *)realloc(key_script, key_capacity * sizeof *key_script);
            if (key_script == NULL) refuse("kein Speicher", list);
        }
        key_script[key_count].tick = tick;
        key_script[key_count].code = (unsigned)code;
        key_script[key_count].order = key_count;
        ++key_count;
        p += length;
        if (*p == ',') ++p;
    }
}

static int earlier(const void *a, const void *b)
{
    const struct key_press *x = (const struct key_press *)a, *y = (const struct key_press *)b;
    if (x->tick != y->tick) return x->tick < y->tick ? -1 : 1;
    return x->order < y->order ? -1 : x->order > y->order;
}

static FILE *open_output(const char *name)
{
    FILE *f = strcmp(name, "-") == 0 ? stdout : fopen(name, "w");
    if (f == NULL) refuse("kann nicht geschrieben werden", name);
    return f;
}

static int close_output(FILE *f)
{
    if (f == stdout) return fflush(f) == 0 && !ferror(f);
    return !ferror(f) && fclose(f) == 0;
}

static void write_screen(FILE *f)
{
    int row, column;
    for (row = 0; row < 25; ++row) {
        int last = 0;
        for (column = 0; column < 80; ++column)
            if (screen_cell[row][column][0] != 0 && screen_cell[row][column][0] != ' ') last = column + 1;
        for (column = 0; column < last; ++column) fputs(glyph[screen_cell[row][column][0]], f);
        fputc('\n', f);
    }
}

static void write_outputs(void)
{
    int i;
    for (i = 0; i < OUTPUTS; ++i) {
        const struct output *o = &outputs[i];
        printf("%s%s=%u\n", o->is_port ? "port " : "", o->label,
               (unsigned)(o->is_port ? port_value[o->record] : byte_value[o->record]));
    }
}

/* ---- The run without a terminal ---- */

static int run_script(unsigned long ticks, const char *actors_file, const char *screen_file, int show_outputs)
{
    unsigned long next = 0;
    int ok = 1;
    if (actors_file != NULL) {
        actor_log = open_output(actors_file);
        fputs("takt,nummer,aktor,zustand\n", actor_log);
    }
    if (key_count > 1) qsort(key_script, key_count, sizeof *key_script, earlier);
    for (tick_number = 1; tick_number <= ticks; ++tick_number) {
        key_of_tick = 0;
        while (next < key_count && key_script[next].tick <= tick_number) key_of_tick = key_script[next++].code;
        tick();
    }
    if (actor_log != NULL && !close_output(actor_log)) ok = 0;
    if (screen_file != NULL) {
        FILE *f = open_output(screen_file);
        write_screen(f);
        if (!close_output(f)) ok = 0;
    }
    if (show_outputs) write_outputs();
    if (fflush(stdout) != 0) ok = 0;
    if (!ok) fprintf(stderr, "%s: eine Ausgabe konnte nicht geschrieben werden\n", program_name);
    return ok ? 0 : 1;
}

/* ---- The interactive run in a terminal ---- */

static struct termios saved_terminal;
static int terminal_raw;
static volatile sig_atomic_t stop_signal;
static unsigned char shown[25][80][2];
static int truecolour;

static volatile sig_atomic_t continued;

static void on_signal(int number)
{
    stop_signal = number;
}

static void write_all(const char *data, size_t size)
{
    while (size > 0) {
        ssize_t n = write(STDOUT_FILENO, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        size -= (size_t)n;
    }
}

static void handle(int number, void (*handler)(int))
{
    struct sigaction action;
    memset(&action, 0, sizeof action);
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, NULL);
}

/* The terminal as it was; safe in a signal handler. */
static void leave_terminal(void)
{
    static const char leave[] = "\033[0m\033[?25h\033[?1049l";
    write_all(leave, sizeof leave - 1);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_terminal);
}

static void restore_terminal(void)
{
    if (!terminal_raw) return;
    terminal_raw = 0;
    leave_terminal();
}

/* A stop from outside (kill -TSTP; Ctrl+Z itself is a key of the network): the terminal is given
   back, the program stops, and after SIGCONT the run takes the terminal again and redraws. */
static void on_stop(int number)
{
    int saved_errno = errno;
    sigset_t stop;
    if (terminal_raw) leave_terminal();
    handle(number, SIG_DFL);
    sigemptyset(&stop);
    sigaddset(&stop, number);
    sigprocmask(SIG_UNBLOCK, &stop, NULL);
    raise(number);
    errno = saved_errno;
}

static void on_continue(int number)
{
    (void)number;
    continued = 1;
}

/* Raw mode, the alternate screen, the cursor hidden; every cell drawn anew by the next picture. */
static int take_terminal(void)
{
    static const char enter[] = "\033[?1049h\033[?25l\033[0m\033[2J";
    struct termios raw = saved_terminal;
    raw.c_iflag &= ~(tcflag_t)(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~(tcflag_t)(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw) != 0) return 0;
    terminal_raw = 1;
    write_all(enter, sizeof enter - 1);
    memset(shown, 0xFF, sizeof shown);
    return 1;
}

static int enter_terminal(void)
{
    int i;
    static const int signals[] = { SIGINT, SIGTERM, SIGHUP, SIGQUIT };
    const char *colourterm = getenv("COLORTERM");
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO) || tcgetattr(STDIN_FILENO, &saved_terminal) != 0) return 0;
    for (i = 0; i < 4; ++i) handle(signals[i], on_signal);
    if (!take_terminal()) return 0;
    handle(SIGCONT, on_continue);
    handle(SIGTSTP, on_stop);
    atexit(restore_terminal);
    truecolour = colourterm != NULL && (strstr(colourterm, "truecolor") != NULL || strstr(colourterm, "24bit") != NULL);
    return 1;
}

static void draw_changes(void);

/* After a stop: the terminal taken again, the stop handled again, the whole screen redrawn. */
static void resume_terminal(void)
{
    continued = 0;
    if (!terminal_raw) return;
    take_terminal();
    handle(SIGTSTP, on_stop);
    draw_changes();
}

/* ---- Keys: bytes from the terminal to the codes of the PC keyboard ---- */

/* The bytes from the terminal; the last few read stay in front of the new ones, so that a byte
   looked at can be put back. */
#define KEPT_BYTES 8
static unsigned char input[256];
static size_t input_at, input_size;

/* The next byte from the terminal, waiting at most `wait_ms`; -1 when none came. */
static int next_byte(long wait_ms)
{
    if (input_at == input_size) {
        fd_set ready;
        struct timeval timeout;
        ssize_t n;
        if (input_size > KEPT_BYTES) {
            memmove(input, input + input_size - KEPT_BYTES, KEPT_BYTES);
            input_at = input_size = KEPT_BYTES;
        }
        FD_ZERO(&ready);
        FD_SET(STDIN_FILENO, &ready);
        timeout.tv_sec = wait_ms / 1000;
        timeout.tv_usec = (wait_ms % 1000) * 1000;
        if (select(STDIN_FILENO + 1, &ready, NULL, NULL, &timeout) <= 0) return -1;
        n = read(STDIN_FILENO, input + input_size, sizeof input - input_size);
        if (n <= 0) return -1;
        input_size += (size_t)n;
    }
    return input[input_at++];
}

static void put_back(void)
{
    --input_at;
}

#define NO_KEY (-1)
#define LONE_ESCAPE (-2)
#define SEQUENCE_WAIT_MS 25

/* The keys a terminal sends as sequences, and their codes on the PC: alone, with Shift, with Ctrl,
   with Alt. */
enum named_key { KEY_F1, KEY_F11 = 10, KEY_F12, KEY_HOME, KEY_UP, KEY_PGUP, KEY_LEFT, KEY_RIGHT, KEY_END,
                 KEY_DOWN, KEY_PGDN, KEY_INS, KEY_DEL, KEY_BACKTAB, NAMED_KEYS };
static const unsigned char scan_codes[NAMED_KEYS][4] = {
    { 59, 84, 94, 104 }, { 60, 85, 95, 105 }, { 61, 86, 96, 106 }, { 62, 87, 97, 107 },
    { 63, 88, 98, 108 }, { 64, 89, 99, 109 }, { 65, 90, 100, 110 }, { 66, 91, 101, 111 },
    { 67, 92, 102, 112 }, { 68, 93, 103, 113 }, { 133, 135, 137, 139 }, { 134, 136, 138, 140 },
    { 71, 71, 119, 151 }, { 72, 72, 141, 152 }, { 73, 73, 132, 153 }, { 75, 75, 115, 155 },
    { 77, 77, 116, 157 }, { 79, 79, 117, 159 }, { 80, 80, 145, 160 }, { 81, 81, 118, 161 },
    { 82, 82, 146, 162 }, { 83, 83, 147, 163 }, { 15, 15, 15, 15 }
};

/* Modifier bits as in xterm's modifier parameter minus one; Meta counts as Alt. With several the
   PC's order decides: Alt, then Ctrl, then Shift. */
#define MOD_SHIFT 1
#define MOD_ALT 2
#define MOD_CTRL 4
#define MOD_META 8

static int scan_code(int key, int modifiers)
{
    const unsigned char *codes = scan_codes[key];
    if (modifiers & (MOD_ALT | MOD_META)) return codes[3];
    if (modifiers & MOD_CTRL) return codes[2];
    if (modifiers & MOD_SHIFT) return codes[1];
    return codes[0];
}

/* Alt with a letter or digit: the scan code of its key; NO_KEY for another character. */
static int alt_scan_code(int c)
{
    static const char *const rows[3] = { "QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM" };
    static const int row_start[3] = { 16, 30, 44 };
    int row;
    if (c >= 'a' && c <= 'z') c -= 'a' - 'A';
    for (row = 0; row < 3; ++row) {
        const char *at = c >= 'A' && c <= 'Z' ? strchr(rows[row], c) : NULL;
        if (at != NULL) return row_start[row] + (int)(at - rows[row]);
    }
    if (c >= '1' && c <= '9') return 120 + c - '1';
    return c == '0' ? 129 : NO_KEY;
}

/* ESC [ n ~ (rxvt: $ ^ @ for Shift, Ctrl, both); -1 for an unknown number. */
static int tilde_key(int number, int *modifiers)
{
    switch (number) {
    case 1: case 7: return KEY_HOME;
    case 2: return KEY_INS;
    case 3: return KEY_DEL;
    case 4: case 8: return KEY_END;
    case 5: return KEY_PGUP;
    case 6: return KEY_PGDN;
    case 23: return KEY_F11;
    case 24: return KEY_F12;
    default: break;
    }
    if (number >= 11 && number <= 15) return KEY_F1 + number - 11;
    if (number >= 17 && number <= 21) return KEY_F1 + number - 12;
    *modifiers |= MOD_SHIFT;
    if (number == 25 || number == 26) return KEY_F1 + number - 23;
    if (number == 28 || number == 29) return KEY_F1 + number - 24;
    if (number >= 31 && number <= 34) return KEY_F1 + number - 25;
    return -1;
}

/* ESC [ letter or ESC O letter; rxvt's lower-case arrows carry Shift or Ctrl. -1 for another. */
static int letter_key(int introducer, int final, int *modifiers)
{
    switch (final) {
    case 'A': return KEY_UP;
    case 'B': return KEY_DOWN;
    case 'C': return KEY_RIGHT;
    case 'D': return KEY_LEFT;
    case 'H': return KEY_HOME;
    case 'F': return KEY_END;
    case 'P': case 'Q': case 'R': case 'S': return KEY_F1 + final - 'P';
    case 'Z': return KEY_BACKTAB;
    case 'a': case 'b': case 'c': case 'd':
        *modifiers |= introducer == 'O' ? MOD_CTRL : MOD_SHIFT;
        return final == 'a' ? KEY_UP : final == 'b' ? KEY_DOWN : final == 'c' ? KEY_RIGHT : KEY_LEFT;
    default: return -1;
    }
}

/* The code of a whole sequence: its parameters (numbers separated by ';', sub-parameters after ':'
   not counted) and its final byte; NO_KEY for one that names no key. */
static int sequence_code(int introducer, const char *parameters, int final, int modifiers)
{
    int value[2] = { 0, 0 }, count = 1, sub = 0, key, m;
    const char *p;
    for (p = parameters; *p != '\0'; ++p) {
        if (*p == ';') {
            ++count;
            sub = 0;
        } else if (*p == ':') {
            sub = 1;
        } else if (*p >= '0' && *p <= '9') {
            if (!sub && count <= 2) {
                value[count - 1] = value[count - 1] * 10 + (*p - '0');
                if (value[count - 1] > 9999) value[count - 1] = 9999;
            }
        } else {
            return NO_KEY;
        }
    }
    if (introducer == '[' && (final == '~' || final == '$' || final == '^' || final == '@')) {
        modifiers |= final == '$' ? MOD_SHIFT : final == '^' ? MOD_CTRL : final == '@' ? MOD_CTRL | MOD_SHIFT : 0;
        key = tilde_key(value[0], &modifiers);
    } else {
        key = letter_key(introducer, final, &modifiers);
    }
    if (key < 0) return NO_KEY;
    /* ESC [ 1;m X and ESC [ n;m ~ carry the modifier second; ESC O m X (older xterm) first. */
    m = introducer == 'O' && count == 1 ? value[0] : count >= 2 ? value[1] : 0;
    if (m >= 1) modifiers |= (m - 1) & 15;
    return scan_code(key, modifiers);
}

/* After ESC and its introducer [ or O: the rest of the sequence, by the grammar of control
   sequences, so that an unknown one is swallowed whole (the Linux console's ESC [ [ A..E aside).
   `modifiers` are those the sequence came with (Alt for a second ESC before it). */
static int sequence_key(int introducer, int modifiers)
{
    char parameters[32];
    size_t n = 0;
    int c = next_byte(SEQUENCE_WAIT_MS);
    if (introducer == '[' && c == '[') {
        c = next_byte(SEQUENCE_WAIT_MS);
        if (c < 0x40 || c > 0x7E) {
            if (c >= 0) put_back();
            return NO_KEY;
        }
        return c >= 'A' && c <= 'E' ? scan_code(KEY_F1 + c - 'A', modifiers) : NO_KEY;
    }
    for (; c >= 0x30 && c <= 0x3F; c = next_byte(SEQUENCE_WAIT_MS))
        if (n + 1 < sizeof parameters) parameters[n++] = (char)c;
    parameters[n] = '\0';
    /* rxvt ends Shift+key sequences with '$', which is otherwise an intermediate byte. */
    while (c >= 0x20 && c <= 0x2F && c != '$') c = next_byte(SEQUENCE_WAIT_MS);
    if (c < 0) return NO_KEY;  /* cut off by a pause: swallowed */
    if ((c < 0x40 || c > 0x7E) && c != '$') {
        put_back();
        return NO_KEY;
    }
    /* Keypad Enter in application keypad mode is Enter, as on the PC. */
    if (introducer == 'O' && c == 'M' && n == 0 && modifiers == 0) return 13;
    return sequence_code(introducer, parameters, c, modifiers);
}

/* Whether a byte follows within the wait (it is left to be read). */
static int byte_follows(void)
{
    if (next_byte(SEQUENCE_WAIT_MS) < 0) return 0;
    put_back();
    return 1;
}

/* ESC ESC: Alt with the sequence after it, or else the Esc key (the second ESC is read again). */
static int alt_sequence(void)
{
    int introducer = next_byte(SEQUENCE_WAIT_MS);
    if ((introducer == '[' || introducer == 'O') && byte_follows()) return sequence_key(introducer, MOD_ALT);
    if (introducer >= 0) put_back();
    put_back();
    return LONE_ESCAPE;
}

/* After ESC: a sequence, Alt with a key, Shift+Tab (the Linux console's ESC Tab), or the Esc key on
   its own, with the byte after it read again. A pause right after ESC [ or ESC O was Alt+[ or Alt+O. */
static int escape_key(void)
{
    int next = next_byte(SEQUENCE_WAIT_MS), code;
    if (next < 0) return LONE_ESCAPE;
    if (next == 27) return alt_sequence();
    if ((next == '[' || next == 'O') && byte_follows()) return sequence_key(next, 0);
    if (next == '\t') return 15;
    if ((code = alt_scan_code(next)) != NO_KEY) return code;
    put_back();
    return LONE_ESCAPE;
}

/* The next key: its code, LONE_ESCAPE, or NO_KEY when nothing (more) is waiting or the bytes read
   make no key (NUL, a character that code page 437 lacks, an unknown sequence). */
static int read_key(void)
{
    int c = next_byte(0);
    if (c < 0) return NO_KEY;
    if (c == 27) return escape_key();
    if (c == 127) return 8;
    if (c == '\n') return 13;  /* keypad Enter under tmux */
    if (c == 0) return NO_KEY;
    if (c >= 0x80) {
        char sequence[5];
        size_t n = 0, size;
        sequence[n++] = (char)c;
        while (n < 4) {
            int more = next_byte(SEQUENCE_WAIT_MS);
            if (more < 0) break;
            if ((more & 0xC0) != 0x80) {
                put_back();
                break;
            }
            sequence[n++] = (char)more;
        }
        sequence[n] = '\0';
        c = cp437_of(sequence, &size);
        return c == '?' ? NO_KEY : c;
    }
    return c;
}

/* ---- The screen: BILD texts with their attributes as the PC's colours ---- */

static const int pc_rgb[16] = { 0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF };

static size_t colour_code(char *out, int attribute)
{
    int fg = attribute & 15, bg = (attribute >> 4) & 7;
    /* the ANSI order of the colours has red and blue swapped */
    int afg = ((fg & 1) << 2) | (fg & 2) | ((fg & 4) >> 2), abg = ((bg & 1) << 2) | (bg & 2) | ((bg & 4) >> 2);
    if (truecolour)
        return (size_t)sprintf(out, "\033[0;38;2;%d;%d;%d;48;2;%d;%d;%dm", pc_rgb[fg] >> 16, (pc_rgb[fg] >> 8) & 255,
                               pc_rgb[fg] & 255, pc_rgb[bg] >> 16, (pc_rgb[bg] >> 8) & 255, pc_rgb[bg] & 255);
    return (size_t)sprintf(out, "\033[0;%d;%dm", fg & 8 ? 90 + afg : 30 + afg, 40 + abg);
}

static void draw_changes(void)
{
    static char out[25 * 80 * 64];
    size_t size = 0;
    int row, column, attribute = -1, at_row = -1, at_column = -1;
    for (row = 0; row < 25; ++row) {
        for (column = 0; column < 80; ++column) {
            const unsigned char *cell = screen_cell[row][column];
            int wanted = cell[0] == 0 && cell[1] == 0 ? -2 : cell[1];
            if (memcmp(cell, shown[row][column], 2) == 0) continue;
            memcpy(shown[row][column], cell, 2);
            if (row != at_row || column != at_column) size += (size_t)sprintf(out + size, "\033[%d;%dH", row + 1, column + 1);
            if (wanted != attribute) {
                if (wanted == -2) size += (size_t)sprintf(out + size, "\033[0m");
                else size += colour_code(out + size, wanted);
                attribute = wanted;
            }
            size += (size_t)sprintf(out + size, "%s", glyph[cell[0]]);
            at_row = row;
            at_column = column + 1;
        }
    }
    if (sound_started) out[size++] = '\a';
    sound_started = 0;
    write_all(out, size);
}

static long milliseconds_until(const struct timespec *when)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)(when->tv_sec - now.tv_sec) * 1000L + (when->tv_nsec - now.tv_nsec) / 1000000L;
}

static void add_milliseconds(struct timespec *t, long ms)
{
    t->tv_sec += ms / 1000;
    t->tv_nsec += (ms % 1000) * 1000000L;
    if (t->tv_nsec >= 1000000000L) {
        t->tv_sec += 1;
        t->tv_nsec -= 1000000000L;
    }
}

/* One tick every PAUSE_MS ms; the keys pressed between two ticks go to the network in turn, one a
   tick. Esc twice in a row ends the run. */
static int run_interactive(void)
{
    enum { QUEUE = 64 };
    unsigned queue[QUEUE];
    int queued = 0, escapes = 0;
    struct timespec next;
    if (!enter_terminal()) {
        fprintf(stderr, "%s: kein Terminal; mit --ticks N laeuft das Programm ohne Terminal\n", program_name);
        return 1;
    }
    clock_gettime(CLOCK_MONOTONIC, &next);
    draw_changes();
    while (!stop_signal) {
        long wait;
        add_milliseconds(&next, PAUSE_MS);
        while (!stop_signal && (wait = milliseconds_until(&next)) > 0) {
            int code;
            if (continued) resume_terminal();
            if (next_byte(wait) < 0) continue;
            put_back();
            while ((code = read_key()) != NO_KEY) {
                if (code == LONE_ESCAPE) {
                    if (++escapes == 2) {
                        restore_terminal();
                        return 0;
                    }
                    code = 27;
                } else {
                    escapes = 0;
                }
                if (queued < QUEUE) queue[queued++] = (unsigned)code;
            }
        }
        if (stop_signal) break;
        ++tick_number;
        key_of_tick = 0;
        if (queued > 0) {
            key_of_tick = queue[0];
            memmove(queue, queue + 1, (size_t)(queued - 1) * sizeof queue[0]);
            --queued;
        }
        tick();
        draw_changes();
        if (milliseconds_until(&next) < -1000) clock_gettime(CLOCK_MONOTONIC, &next);
    }
    restore_terminal();
    return 128 + (int)stop_signal;
}

int main(int argc, char **argv)
{
    unsigned long ticks = DEFAULT_TICKS;
    const char *actors_file = NULL, *screen_file = NULL;
    int scripted = 0, show_outputs = 0, i;
    if (argc > 0 && argv[0] != NULL) program_name = argv[0];
    for (i = 1; i < argc; ++i) {
        const char *option = argv[i];
        if (strcmp(option, "--outputs") == 0) {
            show_outputs = scripted = 1;
            continue;
        }
        if (strcmp(option, "--help") == 0) usage();
        if (i + 1 >= argc) refuse("der Wert fehlt", option);
        if (strcmp(option, "--ticks") == 0) {
            if (!read_number(argv[++i], 4000000000UL, &ticks)) refuse("--ticks N erwartet", argv[i]);
            scripted = 1;
        } else if (strcmp(option, "--keys") == 0) {
            add_keys(argv[++i]);
            scripted = 1;
        } else if (strcmp(option, "--in") == 0) {
            set_input(argv[++i]);
        } else if (strcmp(option, "--port") == 0) {
            set_port(argv[++i]);
        } else if (strcmp(option, "--actors") == 0) {
            actors_file = argv[++i];
            scripted = 1;
        } else if (strcmp(option, "--screen") == 0) {
            screen_file = argv[++i];
            scripted = 1;
        } else {
            refuse("unbekannte Angabe", option);
        }
    }
    if (scripted) return run_script(ticks, actors_file, screen_file, show_outputs);
    return run_interactive();
}
