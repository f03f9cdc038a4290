/* The public header must compile as C99 and later with every warning an
 * error; under C11 it also checks the record's layout itself. */
#include "quenlet/quenlet.h"

int HeaderCheckRecordSize(void)
{
    return (int)sizeof(SECS_MSG_INFO);
}
