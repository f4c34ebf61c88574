/* bris-session [--launcher] COMMAND [ARGUMENT...]: runs COMMAND in a session of
   its own and owns all it starts.

   The build runs each compile, link and test through it: where the scheduler
   shares the processors between sessions first, every job gets a session's
   part of a busy machine. This process stays in its parent's group and
   session, so Ctrl+C, a closed terminal, Ctrl+Z and a runner's time limit
   reach it; it hands SIGINT, SIGTERM and SIGHUP on to the new session; on a
   stop (SIGTSTP, SIGTTIN, SIGTTOU) it has the guard stop the whole job, then
   stops itself, and on SIGCONT the job goes on (a SIGSTOP it cannot catch the
   guard sees within a fraction of a second). A guard (`bris-guard` in ps)
   leads the new session: it starts COMMAND, outlives it, and ends whatever of
   it is left when COMMAND has ended, when a signal came and COMMAND is not
   gone within a few seconds, or when this process is gone (killed outright, it
   closes the pipe the guard watches). Killed outright itself, the guard leaves
   the job to this process, which ends it. The exit status is COMMAND's.

   --launcher: COMMAND is a launcher of the user's that runs the compiler. A
   process of its own program that moved to a session of its own (the server a
   caching or distributing launcher starts on its first job) is the launcher's,
   not the job's, and outlives the job; everything else stays owned. */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/session_end.h"

enum {
  kStopGraceMs = 3000,  /* a command asked to stop gets this long before it is killed */
  kLeftGraceMs = 1000,  /* what it leaves behind gets this long to end by itself */
  kWatchMs = 200,       /* how often the guard looks whether the launcher was stopped (SIGSTOP) */
  kHeldRoom = 1024,     /* processes of one job the guard stops at a time */
};

/* The signals both processes handle: the ends, the stops and the continue. */
static const int kHandled[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT};
enum { kHandledCount = sizeof kHandled / sizeof kHandled[0] };

/* The signals of kHandled ignored when this process started (nohup's SIGHUP): they stay ignored. */
static int ignored[kHandledCount];

static int IsEnd(int signal) { return signal == SIGINT || signal == SIGTERM || signal == SIGHUP; }

static volatile sig_atomic_t guardPid = 0;
static volatile sig_atomic_t endSignal = 0;
static volatile sig_atomic_t holdAsked = 0;

static void Handle(int signal, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, NULL);
}

/* Does to this process what `signal` does by default: ends or stops it. */
static void RaiseAsDefault(int signal) {
  Handle(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  sigprocmask(SIG_UNBLOCK, &only, NULL);
  raise(signal);
}

/* The launcher hands an end, and a continue, to the guard, which hands it to the job. */
static void PassOn(int signal) {
  if (guardPid > 0) kill(guardPid, signal);
}

/* A stop: the guard stops the job, then the launcher stops as `signal` says. Once continued
   (or when the stop does not apply, as in an orphaned group), so is the job. */
static void PassStopOn(int signal) {
  const int saved = errno;
  if (guardPid > 0) kill(guardPid, SIGTSTP);
  RaiseAsDefault(signal);
  Handle(signal, PassStopOn);
  if (guardPid > 0) kill(guardPid, SIGCONT);
  errno = saved;
}

static void NoteEnd(int signal) {
  if (!endSignal) endSignal = signal;
}

/* The guard: a stop from the launcher holds the job until a continue comes. */
static void NoteHold(int signal) { holdAsked = signal != SIGCONT; }

static void NoteChild(int signal) { (void)signal; }

/* Ends this process as `status` (from waitpid) says the one it waited for ended. */
static void EndAs(int status) {
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    /* The signal tells the runner what happened; the core, if any, was the command's. */
    const struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    RaiseAsDefault(signal);
  }
  _exit(255);
}

static long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* The state of whoever waits: the child it waits for and how that ended. */
struct Command {
  pid_t pid;
  int ended;
  int status;
};

/* The job's session, and with --launcher the user launcher's program, whose processes in
   sessions of their own are its servers: left running, never stopped. */
struct Owned {
  pid_t session;
  int launcher;
  dev_t device;
  ino_t inode;
};

static int IsLaunchersServer(const struct Owned* owned, pid_t pid) {
  if (!owned->launcher) return 0;
  const pid_t session = getsid(pid);
  if (session < 0 || session == owned->session) return 0;
  char path[32];
  snprintf(path, sizeof path, "/proc/%d/exe", (int)pid);
  struct stat program;
  return stat(path, &program) == 0 && program.st_dev == owned->device && program.st_ino == owned->inode;
}

/* Whether a member of `session` is a server of the user launcher's. */
static int HoldsServer(const struct Owned* owned, pid_t session) {
  if (!owned->launcher) return 0;
  pid_t members[64];
  int count = bris_session_members(session, members, 64);
  if (count > 64) count = 64;
  for (int i = 0; i < count; ++i)
    if (IsLaunchersServer(owned, members[i])) return 1;
  return 0;
}

/* The file `name` runs, found as execvp finds it; false when there is none. */
static int FindProgram(const char* name, struct Owned* owned) {
  struct stat program;
  if (strchr(name, '/')) {
    if (stat(name, &program) != 0) return 0;
  } else {
    const char* path = getenv("PATH");
    if (!path) path = "/bin:/usr/bin";
    for (;;) {
      const char* end = strchrnul(path, ':');
      const int length = (int)(end - path);
      char file[4096];
      snprintf(file, sizeof file, "%.*s/%s", length ? length : 1, length ? path : ".", name);
      if (stat(file, &program) == 0 && S_ISREG(program.st_mode) && access(file, X_OK) == 0) break;
      if (!*end) return 0;
      path = end + 1;
    }
  }
  owned->device = program.st_dev;
  owned->inode = program.st_ino;
  return 1;
}

/* Reaps every ended child; notes the command's end when it is among them. */
static void Reap(struct Command* command) {
  for (;;) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid <= 0) return;
    if (pid == command->pid) {
      command->status = status;
      command->ended = 1;
    }
  }
}

static int HasChildren(void) {
  siginfo_t info;
  return waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

/* Ends what is left of the job: its session, and what moved to sessions of its
   own (orphans of all it started come to the caller, a subreaper); the user
   launcher's servers stay. Returns once the caller has no other child left. */
static void EndAllLeft(int graceMs, struct Command* command, const struct Owned* owned) {
  const pid_t self = getpid();
  for (;;) {
    /* All of the session descends from the caller: without a child, nothing is left (the usual end). */
    Reap(command);
    if (!HasChildren()) return;
    bris_end_session(owned->session, graceMs);
    graceMs = 0;
    Reap(command);
    if (!HasChildren()) return;
    /* Children of other sessions, which they made; unreaped, so each number is still theirs. */
    pid_t children[64];
    int count = bris_children(self, children, 64);
    if (count > 64) count = 64;
    int ended = 0;
    for (int i = 0; i < count; ++i) {
      if (IsLaunchersServer(owned, children[i])) continue;
      const pid_t session = getsid(children[i]);
      if (session > 1 && session != owned->session && !HoldsServer(owned, session)) bris_end_session(session, 0);
      kill(children[i], SIGKILL);
      ++ended;
    }
    if (!ended) return; /* only the launcher's servers: they go on as they would without this */
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid == command->pid) {
      command->status = status;
      command->ended = 1;
    }
  }
}

/* The processes of the job the guard stopped, continued when the hold ends. */
struct Held {
  int on;
  int count;
  pid_t pids[kHeldRoom];
};

/* Stops every process below the guard but the launcher's servers, and notes
   each; one stopped by another already is left for that one to continue. */
static void Hold(struct Held* held, const struct Owned* owned) {
  held->on = 1;
  held->count = 0;
  /* Again until a look finds none new: one may have started another meanwhile. */
  for (int round = 0; round < 100; ++round) {
    pid_t pids[kHeldRoom];
    int count = bris_descendants(getpid(), pids, kHeldRoom);
    if (count > kHeldRoom) count = kHeldRoom;
    int added = 0;
    for (int i = 0; i < count && held->count < kHeldRoom; ++i) {
      int known = 0;
      for (int j = 0; j < held->count && !known; ++j) known = held->pids[j] == pids[i];
      if (known || bris_stopped(pids[i]) || IsLaunchersServer(owned, pids[i])) continue;
      kill(pids[i], SIGSTOP);
      held->pids[held->count++] = pids[i];
      ++added;
    }
    if (!added) return;
  }
}

static void Release(struct Held* held) {
  for (int i = 0; i < held->count; ++i) kill(held->pids[i], SIGCONT);
  held->on = 0;
  held->count = 0;
}

/* A job started under `nice` stays as polite beside other sessions: the
   scheduler weighs a session by its own nice value, not its processes'.
   The kernel takes a few such settings a second; one it refuses is let go. */
static void KeepNice(void) {
  errno = 0;
  const int nice = getpriority(PRIO_PROCESS, 0);
  if (nice <= 0 || errno) return;
  const int fd = open("/proc/self/autogroup", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return;
  char text[16];
  const int length = snprintf(text, sizeof text, "%d", nice);
  if (write(fd, text, (size_t)length) < 0) {
    /* refused or too soon: the session keeps the usual weight */
  }
  close(fd);
}

/* The guard shows as bris-guard in ps, apart from the launcher with the same
   command line: its name, and the first word of its command line where it fits. */
static void NameGuard(int argc, char** argv) {
  static const char kName[] = "bris-guard";
  prctl(PR_SET_NAME, kName);
  char* const start = argv[0];
  char* const end = argv[argc - 1] + strlen(argv[argc - 1]) + 1;
  const size_t first = strlen(argv[0]) + 1;
  if (sizeof kName > first) return;
  memcpy(start, kName, sizeof kName);
  memmove(start + sizeof kName, start + first, (size_t)(end - start) - first);
  memset(end - (first - sizeof kName), 0, first - sizeof kName);
}

/* The guard: leads the new session, runs the command and ends what it leaves. */
static void Guard(int lifeline, pid_t launcher, int argc, char** argv, int first, const sigset_t* original,
                  const struct Owned* owned) {
  Handle(SIGCHLD, NoteChild);
  sigset_t blocked = *original, waiting = *original;
  sigaddset(&blocked, SIGCHLD);
  sigdelset(&waiting, SIGCHLD);
  for (int i = 0; i < kHandledCount; ++i) {
    Handle(kHandled[i], IsEnd(kHandled[i]) ? NoteEnd : NoteHold);
    sigaddset(&blocked, kHandled[i]);
    sigdelset(&waiting, kHandled[i]);
  }
  sigprocmask(SIG_SETMASK, &blocked, NULL);
  /* Orphans of all it starts come here, so nothing of it slips away. */
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  KeepNice();

  struct Command command = {fork(), 0, 0};
  if (command.pid < 0) {
    perror("bris-session: fork");
    _exit(126);
  }
  if (command.pid == 0) {
    for (int i = 0; i < kHandledCount; ++i) Handle(kHandled[i], ignored[i] ? SIG_IGN : SIG_DFL);
    Handle(SIGCHLD, SIG_DFL);
    sigprocmask(SIG_SETMASK, original, NULL);
    execvp(argv[first], argv + first);
    fprintf(stderr, "bris-session: %s: %s\n", argv[first], strerror(errno));
    _exit(errno == ENOENT ? 127 : 126);
  }
  NameGuard(argc, argv);

  struct Held held = {0, 0, {0}};
  int passed = 0;
  long long stopBy = 0;
  for (;;) {
    Reap(&command);
    if (command.ended) break;
    if (endSignal && !passed) {
      /* To the command's group, where it and the processes it started alongside itself are;
         a held job first goes on, or it could not act on it. */
      passed = 1;
      Release(&held);
      kill(-getpid(), endSignal);
      stopBy = NowMs() + kStopGraceMs;
    }
    if (!passed) {
      /* Held while the launcher asks it or is seen stopped. */
      const int hold = holdAsked || bris_stopped(launcher);
      if (hold && !held.on) Hold(&held, owned);
      if (!hold && held.on) Release(&held);
    }
    long long ms = kWatchMs;
    if (stopBy) {
      ms = stopBy - NowMs();
      if (ms <= 0) break; /* asked to stop, and it did not */
    }
    struct pollfd life = {lifeline, POLLIN, 0};
    const struct timespec left = {ms / 1000, (ms % 1000) * 1000000};
    if (ppoll(&life, 1, &left, &waiting) > 0) break; /* the launcher is gone: nobody waits for it any more */
  }
  /* A command past its stop grace is killed outright; what is left after an end is asked first. */
  EndAllLeft(command.ended || !stopBy ? kLeftGraceMs : 0, &command, owned);
  if (command.ended) EndAs(command.status);
  EndAs(SIGKILL); /* as a status: killed by SIGKILL */
}

int main(int argc, char** argv) {
  const int first = argc > 1 && strcmp(argv[1], "--launcher") == 0 ? 2 : 1;
  if (argc <= first) {
    fprintf(stderr, "usage: bris-session [--launcher] COMMAND [ARGUMENT...]\n");
    return 2;
  }
  struct Owned owned = {0, 0, 0, 0};
  if (first == 2) owned.launcher = FindProgram(argv[first], &owned);
  /* The guard sees end of file here once this process is gone, however it ends. */
  int lifeline[2];
  if (pipe2(lifeline, O_CLOEXEC) != 0) {
    perror("bris-session: pipe");
    return 126;
  }
  for (int i = 0; i < kHandledCount; ++i) {
    struct sigaction now;
    ignored[i] = sigaction(kHandled[i], NULL, &now) == 0 && now.sa_handler == SIG_IGN;
  }
  sigset_t handled, before;
  sigemptyset(&handled);
  for (int i = 0; i < kHandledCount; ++i) sigaddset(&handled, kHandled[i]);
  sigprocmask(SIG_BLOCK, &handled, &before);
  /* A guard killed outright leaves the job's orphans to this process. */
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  const pid_t self = getpid();
  const pid_t guard = fork();
  if (guard < 0) {
    perror("bris-session: fork");
    return 126;
  }
  if (guard == 0) {
    close(lifeline[1]);
    if (setsid() < 0) _exit(126);
    owned.session = getpid();
    Guard(lifeline[0], self, argc, argv, first, &before, &owned);
  }
  close(lifeline[0]);
  guardPid = guard;
  owned.session = guard;
  for (int i = 0; i < kHandledCount; ++i) {
    if (ignored[i]) continue;
    const int signal = kHandled[i];
    Handle(signal, IsEnd(signal) || signal == SIGCONT ? PassOn : PassStopOn);
  }
  sigprocmask(SIG_SETMASK, &before, NULL);
  int status = 0;
  while (waitpid(guard, &status, 0) < 0) {
    if (errno != EINTR) return 126;
  }
  guardPid = 0;
  /* Nothing is left unless the guard was killed outright: then its session, and what left it, end here. */
  struct Command none = {0, 0, 0};
  EndAllLeft(kLeftGraceMs, &none, &owned);
  EndAs(status);
  return 255;
}
