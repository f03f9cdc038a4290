// The public header must compile as C++ with every warning an error; there
// it checks the record's layout itself.
#include "quenlet/quenlet.h"

int HeaderCheckRecordSizeCxx()
{
    return static_cast<int>(sizeof(SECS_MSG_INFO));
}
