/* Ending a session: every process in it, whatever process groups it made.
   Plain C, so that the build's own launcher shares it with the programs. */
#ifndef BRIS_PLATFORM_SESSION_END_H
#define BRIS_PLATFORM_SESSION_END_H
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The live processes of session `sid` other than the caller, at most `room`
   of them into `pids`; returns how many there are (may exceed `room`). */
int bris_session_members(pid_t sid, pid_t* pids, int room);

/* The live children of `parent`, as bris_session_members counts them. */
int bris_children(pid_t parent, pid_t* pids, int room);

/* The live processes below `pid` in the tree of parents, as bris_session_members counts them. */
int bris_descendants(pid_t pid, pid_t* pids, int room);

/* Whether process `pid` is stopped (by a stop signal, not a tracer). */
int bris_stopped(pid_t pid);

/* Ends every process of session `sid` but the caller: SIGTERM (and SIGCONT,
   for a stopped one) first when `grace_ms` > 0, SIGKILL to whatever is left
   after that time. Returns once none is left, or after a few seconds more
   for one that cannot end (a process held in the kernel). Call it while the
   session's leader is not yet reaped, so that the number names this session
   only. */
void bris_end_session(pid_t sid, int grace_ms);

#ifdef __cplusplus
}
#endif
#endif
