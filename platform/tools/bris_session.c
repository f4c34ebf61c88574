/* bris-session COMMAND [ARGUMENT...]: runs COMMAND in a session of its own and
   owns all it starts.

   The build runs each compile, link and test through it: where the scheduler
   shares the processors between sessions first, every job gets a session's
   part of a busy machine. This process stays in its parent's group and
   session, so Ctrl+C, a closed terminal and a runner's time limit reach it;
   it hands SIGINT, SIGTERM and SIGHUP on to the new session. A guard leads the
   new session: it starts COMMAND, outlives it, and ends whatever of it is
   left when COMMAND has ended, when a signal came and COMMAND is not gone
   within a few seconds, or when this process is gone (killed outright, it
   closes the pipe the guard watches). The exit status is COMMAND's. */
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
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/session_end.h"

enum {
  kStopGraceMs = 3000,  /* a command asked to stop gets this long before it is killed */
  kLeftGraceMs = 1000,  /* what it leaves behind gets this long to end by itself */
};

static const int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP};

/* The signals of kPassedOn ignored when this process started (nohup's SIGHUP): they stay ignored. */
static int ignored[sizeof kPassedOn / sizeof kPassedOn[0]];

static volatile sig_atomic_t guardPid = 0;
static volatile sig_atomic_t stopSignal = 0;

/* The launcher hands a signal to the guard, which hands it to the command. */
static void PassOn(int signal) {
  if (guardPid > 0) kill(guardPid, signal);
}

static void NoteStop(int signal) {
  if (!stopSignal) stopSignal = signal;
}

static void NoteChild(int signal) { (void)signal; }

static void Handle(int signal, void (*handler)(int)) {
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, NULL);
}

/* Ends this process as `status` (from waitpid) says the one it waited for ended. */
static void EndAs(int status) {
  if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) {
    const int signal = WTERMSIG(status);
    /* The signal tells the runner what happened; the core, if any, was the command's. */
    const struct rlimit none = {0, 0};
    setrlimit(RLIMIT_CORE, &none);
    Handle(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, NULL);
    raise(signal);
  }
  _exit(255);
}

static long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* The guard's state: the command and how it ended. */
struct Command {
  pid_t pid;
  int ended;
  int status;
};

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

/* Ends what is left of the command: its session, and what moved to sessions
   of its own (orphans of all it started come to the guard). Returns once the
   guard has no child left. */
static void EndAllLeft(int graceMs, struct Command* command) {
  const pid_t self = getpid();
  for (;;) {
    /* All of the session descends from the guard: without a child, nothing is left (the usual end). */
    Reap(command);
    if (!HasChildren()) return;
    bris_end_session(self, graceMs);
    graceMs = 0;
    Reap(command);
    if (!HasChildren()) return;
    /* Children of other sessions, which they made; unreaped, so each number is still theirs. */
    pid_t children[64];
    int count = bris_children(self, children, 64);
    if (count > 64) count = 64;
    for (int i = 0; i < count; ++i) {
      const pid_t session = getsid(children[i]);
      if (session > 1 && session != self) bris_end_session(session, 0);
      kill(children[i], SIGKILL);
    }
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid == command->pid) {
      command->status = status;
      command->ended = 1;
    }
  }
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

/* The guard: leads the new session, runs the command and ends what it leaves. */
static void Guard(int lifeline, char** argv, const sigset_t* original) {
  for (size_t i = 0; i < sizeof kPassedOn / sizeof kPassedOn[0]; ++i) Handle(kPassedOn[i], NoteStop);
  Handle(SIGCHLD, NoteChild);
  sigset_t blocked = *original, waiting = *original;
  sigaddset(&blocked, SIGCHLD);
  for (size_t i = 0; i < sizeof kPassedOn / sizeof kPassedOn[0]; ++i) {
    sigaddset(&blocked, kPassedOn[i]);
    sigdelset(&waiting, kPassedOn[i]);
  }
  sigdelset(&waiting, SIGCHLD);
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
    for (size_t i = 0; i < sizeof kPassedOn / sizeof kPassedOn[0]; ++i)
      Handle(kPassedOn[i], ignored[i] ? SIG_IGN : SIG_DFL);
    Handle(SIGCHLD, SIG_DFL);
    sigprocmask(SIG_SETMASK, original, NULL);
    execvp(argv[0], argv);
    fprintf(stderr, "bris-session: %s: %s\n", argv[0], strerror(errno));
    _exit(errno == ENOENT ? 127 : 126);
  }

  int passed = 0;
  long long stopBy = 0;
  for (;;) {
    Reap(&command);
    if (command.ended) break;
    if (stopSignal && !passed) {
      /* To the command's group, where it and the processes it started alongside itself are. */
      passed = 1;
      kill(-getpid(), stopSignal);
      stopBy = NowMs() + kStopGraceMs;
    }
    struct pollfd life = {lifeline, POLLIN, 0};
    struct timespec left, *limit = NULL;
    if (stopBy) {
      const long long ms = stopBy - NowMs();
      if (ms <= 0) break; /* asked to stop, and it did not */
      left.tv_sec = ms / 1000;
      left.tv_nsec = (ms % 1000) * 1000000;
      limit = &left;
    }
    if (ppoll(&life, 1, limit, &waiting) > 0) break; /* the launcher is gone: nobody waits for it any more */
  }
  /* A command past its stop grace is killed outright; what is left after an end is asked first. */
  EndAllLeft(command.ended || !stopBy ? kLeftGraceMs : 0, &command);
  if (command.ended) EndAs(command.status);
  EndAs(SIGKILL); /* as a status: killed by SIGKILL */
}

int main(int argc, char** argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: bris-session COMMAND [ARGUMENT...]\n");
    return 2;
  }
  /* The guard sees end of file here once this process is gone, however it ends. */
  int lifeline[2];
  if (pipe2(lifeline, O_CLOEXEC) != 0) {
    perror("bris-session: pipe");
    return 126;
  }
  for (size_t i = 0; i < sizeof kPassedOn / sizeof kPassedOn[0]; ++i) {
    struct sigaction now;
    ignored[i] = sigaction(kPassedOn[i], NULL, &now) == 0 && now.sa_handler == SIG_IGN;
  }
  sigset_t passed, before;
  sigemptyset(&passed);
  for (size_t i = 0; i < sizeof kPassedOn / sizeof kPassedOn[0]; ++i) sigaddset(&passed, kPassedOn[i]);
  sigprocmask(SIG_BLOCK, &passed, &before);
  const pid_t guard = fork();
  if (guard < 0) {
    perror("bris-session: fork");
    return 126;
  }
  if (guard == 0) {
    close(lifeline[1]);
    if (setsid() < 0) _exit(126);
    Guard(lifeline[0], argv + 1, &before);
  }
  close(lifeline[0]);
  guardPid = guard;
  for (size_t i = 0; i < sizeof kPassedOn / sizeof kPassedOn[0]; ++i)
    if (!ignored[i]) Handle(kPassedOn[i], PassOn);
  sigprocmask(SIG_SETMASK, &before, NULL);
  int status = 0;
  while (waitpid(guard, &status, 0) < 0) {
    if (errno != EINTR) return 126;
  }
  EndAs(status);
  return 255;
}
