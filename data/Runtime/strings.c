/* Strings (zero-terminated, sizes include the terminator) and arrays. */
#include <_Header16.H>

/* Copies at most size - 1 characters and then always writes the terminator. For example, size 4
   and "hello" give "hel". A size of 0 or less writes nothing. */
void _COPY_S(const unsigned char *from, unsigned char *to, int size)
{
    if (size <= 0)
        return;
    while (--size && *from)
        *to++ = *from++;
    *to = 0;
}

void _COPY_A(const void *from, void *to, int size)
{
    const unsigned char *source = (const unsigned char *)from;
    unsigned char *target = (unsigned char *)to;
    while (size-- > 0)
        *target++ = *source++;
}

/* Walks to the terminator of `to`, counting down `size` as it goes. If no terminator lies within
   `size`, the remaining size is 0 and nothing is appended. */
void _CONCATE(unsigned char *to, const unsigned char *from, int size)
{
    while (size > 0 && *to) {
        to++;
        size--;
    }
    _COPY_S(from, to, size);
}

/* Returns 1 when the strings are equal and 0 otherwise, never an ordering. */
int _COMPARE(const unsigned char *a, const unsigned char *b)
{
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}
