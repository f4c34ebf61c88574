/* The host run's board: what it puts in place of the registers that the
   run-time reaches. The run-time sources are compiled with this header in
   front and without the routines named here (hostrun_runtime.cpp lists them
   per file); host_layer.c defines them and records what the program does.
   Some of them are static helpers in the run-time: declared here, their calls
   reach host_layer.c. */
#ifndef BRIS_HOST_LAYER_H
#define BRIS_HOST_LAYER_H

/* master_os.c: the statement window and the millisecond wait. */
void _wait_1ms(void);

/* The board's wait for events once Main has ended; never returns. */
void _host_main_ended(void);

/* sound.c */
void _SOUND(unsigned int frequency, unsigned int ms);

#endif
