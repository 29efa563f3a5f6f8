#pragma once

// Values a careless host hands a parameter, with what an editor's controls show for each: the hold
// switch the hold mode the meter runs in (Off where a value gives no mode), the LR/MS button MS
// where int (v + 0.5) is not 0, or, for a value no int holds, where the meter measures MS (v > 0.5).

#include <limits>
#include <vector>

namespace tarn::test
{
    struct UnrulyValue
    {
        float value;
        const char* name;
        double holdSwitch;
        bool midSide;
    };

    inline const std::vector<UnrulyValue> unrulyValues
    {
        { std::numeric_limits<float>::quiet_NaN(),  "NaN",     0, false },
        { -std::numeric_limits<float>::quiet_NaN(), "-NaN",    0, false },
        { std::numeric_limits<float>::infinity(),   "+inf",    0, true  },
        { -std::numeric_limits<float>::infinity(),  "-inf",    0, false },
        { std::numeric_limits<float>::max(),        "FLT_MAX", 0, true  },
        { 1.0e30f,                                  "1e30",    0, true  },
        { -1.0e30f,                                 "-1e30",   0, false },
        { 3.0e9f,                                   "3e9",     0, true  },
        { -3.0e9f,                                  "-3e9",    0, false },
        { 0.25f,                                    "0.25",    1, false },
        { 0.5f,                                     "0.5",     1, true  },
        { 0.75f,                                    "0.75",    2, true  },
        { 1.0f,                                     "1",       2, true  },
    };
}
