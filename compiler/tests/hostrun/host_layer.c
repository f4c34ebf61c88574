/* The host run's board. The program and the run-time run on a simulated chip
   whose int is 16 bits and long 32, as on the target. The run-time's routines
   drive the board's ports and registers, where the pin board's devices report
   what they saw (take_device_reports), all timed by the board's one clock, the
   chip's own. The routines here open the statement window and wait the
   millisecond in the run-time's place: the world around the board follows
   the clock there (TIMER, the time of day, the scenario's events, resets and
   time limit), and they write the
   record: one line per I/O statement, written to the pin board's record register as
   "+<piece>" lines that continue a record line and one "=<rest>" line that ends
   it, "!<fault>" lines for what the board would not take (the run fails), and
   a last "#<why>" line telling why the run stopped. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

#include <_Header16.H>

#include "host_layer.h"
#include "host_scenario.h"

/* Statements in a row without time passing between them before the run counts as
   stuck (a busy loop that waits for nothing the host run changes). */
#define STALL_STEPS 100000UL
#define RECORD_PIECE 100
/* The host layer's registers lie where the host run places them (HOST_...,
   runtime_sources.h). The devices' reports (standins/pinboard/mailbox.h):
   the number of bytes waiting, and the next of them; a write of the count
   ends the run for them. */
#define DEVICE_REPORTS (*(volatile unsigned char *)HOST_REPORT_COUNT)
#define DEVICE_REPORT_BYTE (*(volatile unsigned char *)HOST_REPORT_BYTE)
/* The board's clock (standins/pinboard/board_clock.h) and its reset line. */
#define BOARD_CLOCK (*(volatile unsigned char *)HOST_BOARD_CLOCK)
#define BOARD_RESET (*(volatile unsigned char *)HOST_BOARD_RESET)
/* The record goes out at once: writing it takes none of the board's time. */
#define RECORD_OUT (*(volatile unsigned char *)HOST_RECORD_OUT)
/* Statement windows this many ticks apart or more have time passing between
   them: the program waits or does I/O. */
#define BUSY_TICKS 1000

extern unsigned char _serial_baud;
extern unsigned char _serial_pin;
extern unsigned char _event_flags;
extern unsigned char _event_offset;

/* What a reset of the board leaves as it is: the world around the board, its
   events and the milliseconds it has followed (the devices of the pin board,
   the modules and the persistent memory among them, keep their own). The
   chip's start-up does not clear it; the first start does. */
#define STARTED 0x5A3C
/* The board's data memory as PEEK and POKE reach it: its addresses are
   taken modulo its size (a Word at its last byte reaches one byte past it). */
#define DATA_MEMORY_BYTES 1024
static struct {
    unsigned int started;
    unsigned char next_event, next_reset;
    unsigned char event_ran[32]; /* a bit per event of the scenario */
    unsigned char data_memory[DATA_MEMORY_BYTES + 1];
    unsigned long ms;            /* the board's clock as the world last followed it */
    unsigned long start;         /* the board's clock at the program's first start */
} kept __attribute__((section(".noinit")));

static unsigned long stall;
static unsigned char in_event;
static unsigned char first_port[3];

/* ---- the record ---- */

static void record_put(char c)
{
    RECORD_OUT = c;
}

static void record_line(char mark, const char *text, unsigned int n)
{
    unsigned int i;
    record_put(mark);
    for (i = 0; i < n; i++)
        record_put(text[i]);
    record_put('\n');
}

static void record_text(char mark, const char *text)
{
    const char *end = text;
    while (*end)
        end++;
    record_line(mark, text, (unsigned int)(end - text));
}

/* A record line goes out as it grows, however long it gets. */
static char piece[RECORD_PIECE];
static unsigned char piece_length;

static void add_char(char c)
{
    if (piece_length == RECORD_PIECE) {
        record_line('+', piece, RECORD_PIECE);
        piece_length = 0;
    }
    piece[piece_length++] = c;
}

static void add_text(const char *s)
{
    while (*s)
        add_char(*s++);
}

static void add_number(long v)
{
    char digits[12];
    unsigned char n = 0;
    unsigned long u = v < 0 ? (unsigned long)-v : (unsigned long)v;
    if (v < 0)
        add_char('-');
    do {
        digits[n++] = (char)('0' + u % 10);
        u /= 10;
    } while (u);
    while (n)
        add_char(digits[--n]);
}

static void send_line(void)
{
    record_line('=', piece, piece_length);
    piece_length = 0;
}

/* A byte written to memory, as the line of its own that it is. */
static void poke_line(unsigned int at, unsigned char value)
{
    add_text("poke ");
    add_number(at);
    add_text(": ");
    add_number(value);
    send_line();
}

/* Runs of printable ASCII but the quote and the backslash as one quoted text,
   every other byte as its decimal number, items apart by one space; `numbers`:
   every byte as its number, each after a space (a bitmap's rows). */
struct bytes_text {
    unsigned int count;
    unsigned char quoted, numbers;
};

static void add_byte(struct bytes_text *t, unsigned char b)
{
    unsigned char printable = !t->numbers && b >= 32 && b <= 126 && b != '"' && b != '\\';
    if (t->quoted && !printable) {
        add_char('"');
        t->quoted = 0;
    }
    if (!t->quoted && (t->count > 0 || t->numbers))
        add_char(' ');
    if (printable) {
        if (!t->quoted)
            add_char('"');
        t->quoted = 1;
        add_char((char)b);
    } else {
        add_number(b);
    }
    t->count++;
}

static void end_bytes(struct bytes_text *t)
{
    if (t->quoted)
        add_char('"');
    t->quoted = 0;
}

/* A record line still growing: the bytes of a statement, or the text or the
   bitmap rows a display receives until it gets another command. Its head goes
   out with its first byte: an I2C transaction that reads leaves no line. */
enum { OPEN_NONE, OPEN_SERIAL, OPEN_I2C, OPEN_DEBUG, OPEN_PRINT, OPEN_BITMAP };
static struct {
    unsigned char kind;
    unsigned char id; /* the pin or the module id */
    unsigned char x, y;
    unsigned char headed;
    struct bytes_text text;
} open;

static void add_module(unsigned char id)
{
    add_text(host_module_name[id & 31]);
    add_char(' ');
    add_number(id);
    add_text(": ");
}

/* The serial line's baud rate, after its pin unless it is the usual 9600:
   a statement at another rate than the program states fails its record. */
static unsigned int serial_rate; /* the rate code of the statement */

static void add_serial_rate(void)
{
    static const unsigned int rates[] = {2400, 4800, 9600, 19200};
    if (serial_rate == 2)
        return;
    add_text(" at ");
    if (serial_rate < 4) {
        add_number(rates[serial_rate]);
    } else {
        add_text("rate code ");
        add_number(serial_rate);
    }
}

static void add_head(void)
{
    open.headed = 1;
    switch (open.kind) {
    case OPEN_SERIAL:
        add_text("serial ");
        add_number(open.id);
        add_serial_rate();
        add_text(": ");
        break;
    case OPEN_I2C:
        add_text("i2c ");
        add_number(open.id);
        add_text(": ");
        break;
    case OPEN_DEBUG:
        add_text("debug: ");
        break;
    case OPEN_PRINT:
        add_module(open.id);
        add_text("print ");
        break;
    case OPEN_BITMAP:
        add_module(open.id);
        add_text("bitmap ");
        add_number(open.x);
        add_char(' ');
        add_number(open.y);
        break;
    }
}

static void close_open(void)
{
    if (open.kind == OPEN_NONE)
        return;
    if (open.kind == OPEN_I2C && !open.headed) {
        /* A read, or a start and stop without a byte. */
        open.kind = OPEN_NONE;
        return;
    }
    if (!open.headed)
        add_head();
    end_bytes(&open.text);
    open.kind = OPEN_NONE;
    send_line();
}

static void begin(unsigned char kind, unsigned char id)
{
    close_open();
    open.kind = kind;
    open.id = id;
    open.headed = 0;
    open.text.count = 0;
    open.text.quoted = 0;
    open.text.numbers = kind == OPEN_BITMAP;
}

static void append(unsigned char b)
{
    if (!open.headed)
        add_head();
    add_byte(&open.text, b);
}

static volatile unsigned char *const ports[3] = {&porta, &portb, &portc};

/* The text added since the last line as a fault: the run fails with it. */
static void fault_line(void)
{
    record_line('!', piece, piece_length);
    piece_length = 0;
}

static void take_device_reports(void);

static void finish(const char *why)
{
    unsigned char i;
    DEVICE_REPORTS = 0;
    take_device_reports();
    close_open();
    for (i = 0; i < 3; i++) {
        if (*ports[i] == first_port[i])
            continue;
        add_text("port");
        add_char((char)('a' + i));
        add_text(" = ");
        add_number(*ports[i]);
        send_line();
    }
    for (i = 0; i < host_event_count; i++) {
        if (kept.event_ran[i / 8] & (1 << (i % 8)))
            continue;
        add_text("the event ");
        add_text(host_events[i].name);
        add_text(" at ");
        add_number((long)host_events[i].ms);
        add_text(" ms never ran");
        fault_line();
    }
    record_text('#', why);
    cli();
    for (;;)
        sleep_mode();
}

/* ---- the devices at the board's ports ---- */

static unsigned long report_number(unsigned char bytes)
{
    unsigned long v = 0;
    unsigned char i;
    for (i = 0; i < bytes; i++)
        v |= (unsigned long)DEVICE_REPORT_BYTE << (8 * i);
    return v;
}

/* What the devices saw since the statement before: a serial peer's bytes of
   one pin are one line, an I2C write transaction another, a tone the buzzer
   played and a byte written to the persistent memory each one. */
static void take_device_reports(void)
{
    unsigned char kind, a, b, n;
    unsigned int at;
    unsigned long count;
    while (DEVICE_REPORTS) {
        kind = DEVICE_REPORT_BYTE;
        a = DEVICE_REPORT_BYTE;
        switch (kind) {
        case 'S':
            b = DEVICE_REPORT_BYTE;
            if (open.kind != OPEN_SERIAL || open.id != a) {
                begin(OPEN_SERIAL, a);
                serial_rate = _serial_baud;
            }
            append(b);
            break;
        case 'D':
            if (open.kind != OPEN_DEBUG)
                begin(OPEN_DEBUG, 0);
            append(a);
            break;
        case 'E':
            close_open();
            add_text("serial ");
            add_number(a);
            add_text(": a frame without its stop bit");
            fault_line();
            break;
        case 'I':
            count = report_number(4);
            begin(OPEN_I2C, a);
            while (count--)
                append(DEVICE_REPORT_BYTE);
            close_open();
            break;
        case 'M':
            /* A module's command: its words, then the bytes it carried. */
            close_open();
            add_module(a);
            for (n = DEVICE_REPORT_BYTE; n; n--)
                add_char((char)DEVICE_REPORT_BYTE);
            n = DEVICE_REPORT_BYTE;
            if (n) {
                struct bytes_text t = {0, 0, 0};
                add_char(' ');
                while (n--)
                    add_byte(&t, DEVICE_REPORT_BYTE);
                end_bytes(&t);
            }
            send_line();
            break;
        case 'P':
            b = DEVICE_REPORT_BYTE;
            if (open.kind != OPEN_PRINT || open.id != a)
                begin(OPEN_PRINT, a);
            append(b);
            break;
        case 'B':
            begin(OPEN_BITMAP, a);
            open.x = DEVICE_REPORT_BYTE;
            open.y = DEVICE_REPORT_BYTE;
            break;
        case 'R':
            b = DEVICE_REPORT_BYTE;
            if (open.kind == OPEN_BITMAP && open.id == a) {
                append(b);
            } else {
                close_open();
                add_module(a);
                add_text("row ");
                add_number(b);
                send_line();
            }
            break;
        case 'U':
            close_open();
            add_text("the module bus: a frame its module cannot take:");
            while (a--) {
                add_char(' ');
                add_number(DEVICE_REPORT_BYTE);
            }
            fault_line();
            break;
        case 'F':
            b = DEVICE_REPORT_BYTE;
            close_open();
            add_text("i2c ");
            add_number(a);
            add_text(": the data line was held low while the device at ");
            add_number(b);
            add_text(" sent a 1");
            fault_line();
            break;
        case 'N':
            b = DEVICE_REPORT_BYTE;
            close_open();
            add_text("i2c ");
            add_number(a);
            add_text(": no device answers a read at ");
            add_number(b & 0xFE);
            fault_line();
            break;
        case 'T':
            close_open();
            add_text("beep: ");
            add_number((unsigned int)(a | report_number(1) << 8));
            add_char(' ');
            add_number((long)report_number(4));
            send_line();
            break;
        case 'W':
            b = DEVICE_REPORT_BYTE;
            close_open();
            poke_line(a, b);
            break;
        case 'X':
            at = (unsigned int)report_number(2);
            close_open();
            add_text(a ? "poke " : "peek ");
            add_number(at);
            add_text(": past the 256 bytes of the persistent memory");
            fault_line();
            break;
        case 'A':
            close_open();
            add_text("adc ");
            add_number(a);
            add_text(": the board has no analog input of this number");
            fault_line();
            break;
        default:
            add_text("a device report of an unknown kind ");
            add_number(kind);
            fault_line();
            finish("fault");
        }
    }
}

/* ---- time, statements and events ---- */

/* The board's interrupt of a module event: the event OS finds the module's
   first jump entry by its id, sets the event's group bit, and jumps to the
   entry of the event's number, whose dispatcher calls the function of each set
   group bit. True when a function ran. */
/* Raises the scenario's event `k` through the dispatcher the event OS gives
   its group. It counts as run once its procedure is entered: a reset that cuts
   the procedure short does not raise it again. */
static void raise_event(unsigned char k)
{
    const struct host_event *e = &host_events[k];
    unsigned char i;
    unsigned int entry;
    for (i = 0; i < host_event_table_count && host_event_table[i] >> 8 != e->id * 8U; i++)
        ;
    if (i == host_event_table_count)
        return;
    _event_offset = (unsigned char)host_event_table[i];
    entry = (unsigned int)_event_offset + e->number;
    if (entry < host_jump_entry_count && host_jump_entries[entry] >= 0) {
        const struct host_dispatcher *d = &host_dispatchers[host_jump_entries[entry]];
        if (d->call[e->group]) {
            kept.event_ran[k / 8] |= (unsigned char)(1 << (k % 8));
            _event_flags = (unsigned char)(1 << e->group);
            d->call[e->group]();
        }
    }
    _event_flags = 0;
}

static void run_due_events(void)
{
    if (in_event)
        return;
    while (kept.next_event < host_event_count && host_events[kept.next_event].ms <= kept.ms) {
        in_event = 1;
        raise_event(kept.next_event++);
        in_event = 0;
    }
}

/* A reset of the board: its devices start again from the reset line (the
   tone generator stops), and the chip from its reset vector. */
static void reset_if_due(void)
{
    if (kept.next_reset >= host_reset_count || kept.ms < host_resets[kept.next_reset])
        return;
    kept.next_reset++;
    BOARD_RESET = 1;
    take_device_reports();
    close_open();
    cli();
    __asm__ __volatile__("jmp 0");
}

/* The board's clock in milliseconds, read a byte at a time: a shift of a
   long per byte would cost the simulator more than every statement. */
static unsigned long clock_ms(void)
{
    union {
        unsigned long ms;
        unsigned char bytes[4];
    } clock;
    BOARD_CLOCK = 0;
    clock.bytes[0] = BOARD_CLOCK;
    clock.bytes[1] = BOARD_CLOCK;
    clock.bytes[2] = BOARD_CLOCK;
    clock.bytes[3] = BOARD_CLOCK;
    return clock.ms;
}

/* The world follows the board's clock: TIMER and the time of day count each
   millisecond that passed, and a reset and the time limit come when due. The
   time of day counts on without dividing: a division per millisecond would
   cost the simulator more than the rest of the wait. */
static void follow_clock(void)
{
    static unsigned int ms_of_second;
    unsigned long now = clock_ms() - kept.start;
    while (kept.ms < now) {
        kept.ms++;
        timer++;
        if (++ms_of_second == 1000) {
            ms_of_second = 0;
            if (++second == 60) {
                second = 0;
                if (++minute == 60) {
                    minute = 0;
                    if (++hour == 24)
                        hour = 0;
                }
            }
        }
    }
    if (kept.ms > host_time_limit_ms)
        finish("time");
    reset_if_due();
}

/* Waits for the board clock's next millisecond tick and gives its count. */
static unsigned long next_tick(void)
{
    unsigned long ms = clock_ms(), now;
    do
        BOARD_CLOCK = 1;
    while ((now = clock_ms()) == ms);
    return now;
}

/* A millisecond of the board's clock: the wait ends at the clock's next
   tick, as a wait for the board's millisecond tick does. */
void _wait_1ms(void)
{
    next_tick();
    stall = 0;
    follow_clock();
}

/* Between two statements, and in each round of the run-time's waits: what a
   statement wrote is one record line, RANDOM moves on, the world follows the
   clock and due events run. Statements in a row without time passing between
   them are a busy loop that waits for nothing the run changes. */
void _EIDI(void)
{
    static unsigned int last;
    unsigned int now = TCNT1;
    take_device_reports();
    if (open.kind == OPEN_DEBUG)
        close_open();
    random = (unsigned int)(random * 25173U + 13849U);
    if ((unsigned int)(now - last) >= BUSY_TICKS)
        stall = 0;
    last = now;
    if (++stall > STALL_STEPS)
        finish("steps");
    follow_clock();
    run_due_events();
}

/* ---- serial ---- */

/* A SEROUT statement's record line holds what the peer on its pin read
   between its start and its end: the host layer sees both calls, and the
   run-time's routines run. */
void __real__SER_OUT_BEGIN(unsigned char pin, unsigned int baud);
void __real__SER_OUT_END(unsigned char pin);

void __wrap__SER_OUT_BEGIN(unsigned char pin, unsigned int baud)
{
    take_device_reports();
    begin(OPEN_SERIAL, pin);
    serial_rate = baud;
    __real__SER_OUT_BEGIN(pin, baud);
}

/* The end leaves the statement's pin idle: another pin would leave it low. */
void __wrap__SER_OUT_END(unsigned char pin)
{
    unsigned char statement_pin = _serial_pin;
    __real__SER_OUT_END(pin);
    take_device_reports();
    if (open.kind == OPEN_SERIAL)
        close_open();
    if (pin != statement_pin) {
        add_text("serial ");
        add_number(statement_pin);
        add_text(": the statement ends on pin ");
        add_number(pin);
        fault_line();
    }
}

/* ---- the data memory ---- */

/* PEEK and POKE run the run-time's routines on the board's data memory, which
   lies in the chip's data space where the chip's registers and the program's
   variables do not; each byte a POKE writes is a record line. */
unsigned int __real__PEEK(unsigned int address, unsigned char size);
void __real__POKE(unsigned int address, unsigned int value, unsigned char size);

static unsigned char *data_byte(unsigned int address)
{
    return &kept.data_memory[address % DATA_MEMORY_BYTES];
}

unsigned int __wrap__PEEK(unsigned int address, unsigned char size)
{
    return __real__PEEK((unsigned int)data_byte(address), size);
}

void __wrap__POKE(unsigned int address, unsigned int value, unsigned char size)
{
    unsigned char i;
    __real__POKE((unsigned int)data_byte(address), value, size);
    take_device_reports();
    close_open();
    for (i = 0; i < (size == 2 ? 2 : 1); i++)
        poke_line(address + i, data_byte(address)[i]);
}

/* ---- the start ---- */

/* Main has ended: the board waits for its events and resets (the final C
   file's "jmp $" after Main's body), and the run ends when none is left. */
void _host_main_ended(void)
{
    for (;;) {
        unsigned char event = kept.next_event < host_event_count;
        unsigned char reset = kept.next_reset < host_reset_count;
        unsigned long due;
        if (!event && !reset)
            break;
        due = event ? host_events[kept.next_event].ms : host_resets[kept.next_reset];
        if (reset && host_resets[kept.next_reset] < due)
            due = host_resets[kept.next_reset];
        while (kept.ms < due)
            _wait_1ms();
        reset_if_due();
        run_due_events();
    }
    finish("end");
}

/* The board's reset entry (master_os.c). */
void Master_OS(void);

int main(void)
{
    unsigned int i;
    unsigned char first = kept.started != STARTED;
    /* The board's timer: timer 1 at an eighth of the clock. */
    TCCR1B = (1 << CS11);
    if (first) {
        /* The first start. */
        unsigned char *k = (unsigned char *)&kept;
        for (i = 0; i < sizeof kept; i++)
            k[i] = 0;
        kept.started = STARTED;
    }
    for (i = 0; i < 3; i++)
        first_port[i] = *ports[i];
    Master_OS();
    /* The world's milliseconds (TIMER, the scenario's events, resets and time
       limit) count from the program's first millisecond tick, so that what
       the start-up costs never decides which millisecond a statement of Main
       falls in. */
    if (first)
        kept.start = next_tick();
    _user_main();
    _host_main_ended();
    return 0;
}
