#include "HostApplication.h"

#include <juce_audio_processors/juce_audio_processors.h>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow", "-Wnon-virtual-dtor", "-Wzero-as-null-pointer-constant", "-Wcast-align",
                                     "-Wsign-conversion", "-Wpedantic", "-Wunused-parameter", "-Wfloat-equal", "-Wextra-semi")
#include <pluginterfaces/vst/ivsthostapplication.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

namespace farsound
{
juce::String vst3HostName (Steinberg::FUnknown* hostContext)
{
    if (hostContext == nullptr)
        return {};

    Steinberg::Vst::IHostApplication* application = nullptr;
    if (hostContext->queryInterface (Steinberg::Vst::IHostApplication_iid, (void**) &application) != Steinberg::kResultOk
        || application == nullptr)
        return {};

    Steinberg::Vst::String128 name {};
    juce::String result;
    if (application->getName (name) == Steinberg::kResultOk)
        result = juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (name)));
    application->release();
    return result;
}
} // namespace farsound
