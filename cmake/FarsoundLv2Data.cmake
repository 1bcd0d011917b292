# Completes the plug-in's description in the dsp.ttl that JUCE's LV2 helper writes into the
# bundle (JUCE 7 and 8 write it alike):
# - the maintainer's e-mail becomes a mailto: IRI; JUCE writes the bare address, which an RDF
#   reader resolves as a path next to dsp.ttl;
# - the plug-in is also a doap:Project, the class of the doap properties that describe it.
# Leaves a file that already has both alone, and fails when the text it completes has changed.
#   cmake -DDSP_TTL=path/to/Farsound.lv2/dsp.ttl -P FarsoundLv2Data.cmake

file(READ "${DSP_TTL}" ttl)
set(original "${ttl}")

# An address without a scheme: "foaf:mbox <name@host> ;".
string(REGEX REPLACE "(\tfoaf:mbox <)([^:<>]+@[^:<>]+)(> ;)" "\\1mailto:\\2\\3" ttl "${ttl}")
if(NOT ttl MATCHES "\tfoaf:mbox <mailto:[^<>]+> ;")
    message(FATAL_ERROR "${DSP_TTL}: no maintainer's e-mail to complete (foaf:mbox)")
endif()

if(NOT ttl MATCHES "\ta lv2:Plugin , doap:Project ;\n")
    string(FIND "${ttl}" "\ta lv2:Plugin ;\n" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${DSP_TTL}: no \"a lv2:Plugin ;\" line to add doap:Project to")
    endif()
    string(REPLACE "\ta lv2:Plugin ;\n" "\ta lv2:Plugin , doap:Project ;\n" ttl "${ttl}")
endif()

if(NOT ttl STREQUAL original)
    file(WRITE "${DSP_TTL}" "${ttl}")
endif()
