#define _GNU_SOURCE
#include "platform/session_end.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

enum { kRoom = 512, kLastWaitMs = 5000 };

enum Field { kParent, kSession, kState };

/* The parent, session or state letter that /proc/<pid>/stat gives, of a live process; -1 otherwise. */
static long FieldOf(const char* pid, enum Field field) {
  char path[64], text[512];
  snprintf(path, sizeof path, "/proc/%s/stat", pid);
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t got = read(fd, text, sizeof text - 1);
  close(fd);
  if (got <= 0) return -1;
  text[got] = '\0';
  /* The name in parentheses may hold anything: the fields follow its last ')'. */
  const char* after = strrchr(text, ')');
  if (!after) return -1;
  char state = 0;
  long parent = 0, group = 0, session = 0;
  if (sscanf(after + 1, " %c %ld %ld %ld", &state, &parent, &group, &session) != 4) return -1;
  if (state == 'Z' || state == 'X') return -1;
  return field == kParent ? parent : field == kSession ? session : state;
}

/* The live processes other than the caller whose `field` is `value`. */
static int Scan(enum Field field, pid_t value, pid_t* pids, int room) {
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  const pid_t self = getpid();
  int count = 0;
  struct dirent* entry;
  while ((entry = readdir(proc)) != NULL) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    const pid_t pid = (pid_t)strtol(entry->d_name, NULL, 10);
    if (pid == self || FieldOf(entry->d_name, field) != (long)value) continue;
    if (count < room) pids[count] = pid;
    ++count;
  }
  closedir(proc);
  return count;
}

int bris_session_members(pid_t sid, pid_t* pids, int room) { return Scan(kSession, sid, pids, room); }

int bris_children(pid_t parent, pid_t* pids, int room) { return Scan(kParent, parent, pids, room); }

int bris_stopped(pid_t pid) {
  char name[24];
  snprintf(name, sizeof name, "%d", (int)pid);
  return FieldOf(name, kState) == 'T';
}

int bris_descendants(pid_t ancestor, pid_t* pids, int room) {
  /* Every live process with its parent, then the tree below `ancestor` in rounds. */
  DIR* proc = opendir("/proc");
  if (!proc) return 0;
  size_t size = 0, capacity = 1024;
  pid_t(*all)[2] = malloc(capacity * sizeof *all);
  struct dirent* entry;
  while (all && (entry = readdir(proc)) != NULL) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    const long parent = FieldOf(entry->d_name, kParent);
    if (parent < 0) continue;
    if (size == capacity) {
      pid_t(*more)[2] = realloc(all, 2 * capacity * sizeof *all);
      if (!more) break;
      all = more;
      capacity *= 2;
    }
    all[size][0] = (pid_t)strtol(entry->d_name, NULL, 10);
    all[size][1] = (pid_t)parent;
    ++size;
  }
  closedir(proc);
  if (!all) return 0;
  /* found[0..count) holds the tree so far (the ancestor first, kept apart from `pids`). */
  pid_t* found = malloc((size + 1) * sizeof *found);
  int count = 0;
  if (found) {
    found[0] = ancestor;
    int known = 1;
    for (int next = 0; next < known; ++next)
      for (size_t i = 0; i < size; ++i)
        if (all[i][1] == found[next]) found[known++] = all[i][0];
    count = known - 1;
    for (int i = 0; i < count && i < room; ++i) pids[i] = found[i + 1];
  }
  free(found);
  free(all);
  return count;
}

static long long NowMs(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Waits until one of `pids` ends or `ms` pass: each process's descriptor turns
   readable when it ends, whoever its parent is. */
static void WaitForAnEnd(const pid_t* pids, int count, long long ms) {
  struct pollfd watch[kRoom];
  int n = 0;
  for (int i = 0; i < count && i < kRoom; ++i) {
    const int fd = (int)syscall(SYS_pidfd_open, pids[i], 0);
    if (fd >= 0) watch[n++] = (struct pollfd){fd, POLLIN, 0};
  }
  /* One that ended before its descriptor was had needs no wait: the caller looks again at once. */
  if (n == count && ms > 0) {
    while (poll(watch, (nfds_t)n, (int)ms) < 0 && errno == EINTR) {
    }
  }
  for (int i = 0; i < n; ++i) close(watch[i].fd);
}

/* Sends `signal` to each member; false when there is none. Waits up to `ms` for one of them to end. */
static int SignalAll(pid_t sid, int signal, long long ms) {
  pid_t pids[kRoom];
  int count = bris_session_members(sid, pids, kRoom);
  if (count == 0) return 0;
  if (count > kRoom) count = kRoom;
  for (int i = 0; i < count; ++i) {
    kill(pids[i], signal);
    if (signal == SIGTERM) kill(pids[i], SIGCONT);
  }
  WaitForAnEnd(pids, count, ms);
  return 1;
}

void bris_end_session(pid_t sid, int grace_ms) {
  if (sid <= 1) return;
  if (grace_ms > 0) {
    const long long until = NowMs() + grace_ms;
    /* Asked once, then waited on: a member that ends its own children is given the time. */
    if (!SignalAll(sid, SIGTERM, grace_ms)) return;
    for (long long left; (left = until - NowMs()) > 0;) {
      pid_t pids[kRoom];
      const int count = bris_session_members(sid, pids, kRoom);
      if (count == 0) return;
      WaitForAnEnd(pids, count < kRoom ? count : kRoom, left);
    }
  }
  const long long until = NowMs() + kLastWaitMs;
  /* Killed ones may have started others meanwhile: again until none is left. */
  while (SignalAll(sid, SIGKILL, 100) && NowMs() < until) {
  }
}
