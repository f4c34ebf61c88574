/* One program's scenario in the host run: what the test writes from the
   program's comment lines (scenario.cpp) and host_layer.c reads. */
#ifndef BRIS_HOST_SCENARIO_H
#define BRIS_HOST_SCENARIO_H

/* Bytes that arrive on one serial pin, one I2C pin or the terminal. */
struct host_input {
    unsigned char pin;
    const unsigned char *bytes;
    unsigned int count;
};

/* An event the board raises once the simulated clock reaches `ms`: the
   peripheral's id, the event's number (from 0) and its group. */
struct host_event {
    unsigned long ms;
    unsigned char id, number, group;
    const char *name; /* as the scenario names it */
};

/* The event OS's dispatch: its table ("DW": the peripheral id * 8 in the high
   byte, its first jump entry in the low), the dispatcher of each jump entry
   (-1: back to the event OS) and the function each dispatcher calls for each
   bit of the event's groups. */
struct host_dispatcher {
    void (*call[8])(void);
};
extern const unsigned int host_event_table[];
extern const unsigned char host_event_table_count;
extern const signed char host_jump_entries[];
extern const unsigned char host_jump_entry_count;
extern const struct host_dispatcher host_dispatchers[];

extern const struct host_input host_serial_inputs[];
extern const unsigned char host_serial_input_count;
extern const struct host_input host_i2c_inputs[];
extern const unsigned char host_i2c_input_count;
extern const struct host_input host_debug_input;
extern const struct host_event host_events[];
extern const unsigned char host_event_count;
extern const char *const host_module_name[32];
extern const unsigned long host_time_limit_ms;
/* When the board is reset, in order. */
extern const unsigned long host_resets[];
extern const unsigned char host_reset_count;

/* The program's Main, renamed so that the host layer owns the start. */
void _user_main(void);

#endif
