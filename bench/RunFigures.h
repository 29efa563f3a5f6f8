#pragma once

// What the benchmark programs that time whole runs by hand share: the median of their repeats
// and the list of block sizes they are given.

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace tarn::bench
{
    /** The median of the values (the mean of the middle two for an even number of them). */
    inline double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        const auto n = values.size();
        return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
    }

    /** Block sizes written as "1,32,256": nothing when any is no number from 1 to largest. */
    inline std::vector<int> parseBlocks (const char* text, long largest)
    {
        std::vector<int> blocks;

        for (const char* p = text; *p != 0;)
        {
            char* end = nullptr;
            const auto value = std::strtol (p, &end, 10);

            if (end == p || value < 1 || value > largest)
                return {};

            blocks.push_back ((int) value);
            p = *end == ',' ? end + 1 : end;
        }

        return blocks;
    }
}
