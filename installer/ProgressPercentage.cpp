/*
 * Scales finished units against a tenth of the total: 450 with step 100 gives 45.
 */
#include "ProgressPercentage.h"

namespace installer {

int32_t ProgressPercentage(int32_t done, int32_t step)
{
    if (step == 0)
        return 0;
    return static_cast<int32_t>(static_cast<int64_t>(done) * 10 / static_cast<int64_t>(step));
}

} // namespace installer
