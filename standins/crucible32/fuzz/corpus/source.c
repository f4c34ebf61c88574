/* A small C text, used as a starting input for fuzzing. */
int g;
void main() {
  g = 1;
}
static char t[4] = {1,2};
