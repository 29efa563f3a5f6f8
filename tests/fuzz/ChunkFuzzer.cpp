// Feeds arbitrary bytes to the stereo VU meter's state loader, as a host's set-chunk call would.
// Checks, besides the sanitizers' findings:
//  - a chunk that is not accepted leaves the parameters exactly as they were;
//  - whatever was loaded, the chunk written next loads back to the same finite values;
//  - a chunk the XML guard lets through nests no deeper than it promises.
#include <vu/PluginProcessor.h>
#include <shared/core/StateChunk.h>
#include <platform/xml/SafeXml.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
    TarnKestraAudioProcessor& processor()
    {
        static TarnKestraAudioProcessor* p = []
        {
            setenv ("XDG_CONFIG_HOME", "/tmp/tarn-fuzz-store", 1);   // keep the user's settings out of it
            return new TarnKestraAudioProcessor();
        }();
        return *p;
    }

    bool sameBits (float a, float b)   { return std::memcmp (&a, &b, sizeof (float)) == 0; }

    // The parameters as the host reads them: exactly the values the meter keeps.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    float lrmsOf (TarnKestraAudioProcessor& p)      { return p.getParameter (0); }
    float holdOf (TarnKestraAudioProcessor& p)      { return p.getParameter (1); }
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    int depthOf (const juce::XmlElement& e)
    {
        int deepest = 0;

        for (auto* child : e.getChildIterator())
            deepest = std::max (deepest, depthOf (*child));

        return deepest + 1;
    }
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    auto& p = processor();
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    p.setParameter (1, 0.25f);
    p.setParameter (0, 0.75f);
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    const bool accepted = [&]
    {
        auto element = tarn::StateChunk::parse (data, (int) size);

        if (element != nullptr && depthOf (*element) > tarn::platform::maxNestingDepth + 1)
            abort();

        return element != nullptr && element->getTagName().equalsIgnoreCase ("TARNKESTRAsettings");
    }();

    p.setStateInformation (data, (int) size);

    if (! accepted && ! (sameBits (holdOf (p), 0.25f) && sameBits (lrmsOf (p), 0.75f)))
        abort();

    const float hold = holdOf (p), lrms = lrmsOf (p);

    if (std::isfinite (hold) && std::isfinite (lrms))
    {
        juce::MemoryBlock chunk;
        p.getStateInformation (chunk);

        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        p.setParameter (1, 0.5f);
        p.setParameter (0, 0.5f);
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE

        p.setStateInformation (chunk.getData(), (int) chunk.getSize());

        // The same values (a -0 may come back as +0, which the meter cannot tell apart).
        if (! (holdOf (p) == hold && lrmsOf (p) == lrms))
            abort();
    }

    return 0;
}
