# Completes the plug-in's description in the dsp.ttl that JUCE's LV2 helper writes into the
# bundle (JUCE 7 and 8 write it alike):
# - the maintainer's e-mail becomes a mailto: IRI; JUCE writes the bare address, which an RDF
#   reader resolves as a path next to dsp.ttl;
# - the plug-in is also a doap:Project, the class of the doap properties that describe it;
# - a choice parameter's scale points carry the values the plug-in reads as their choices: its
#   range is 0 to the last index and it rounds a value to the nearest index, but the scale points
#   are written spread over 0..1 (Off 0, Doppler 0.5, Delay 1 on a range of 0..2), so a host's
#   menu would select the wrong choice. The k-th scale point gets the value k.
# Leaves a file that already has both alone, and fails when the text it completes has changed.
#   cmake -DDSP_TTL=path/to/Farsound.lv2/dsp.ttl -P FarsoundLv2Data.cmake

cmake_minimum_required(VERSION 3.22)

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

# Each enumeration: its declared maximum, then its scale points in order up to the "] ." that
# closes them.
set(mended "")
set(rest "${ttl}")
while(TRUE)
    string(FIND "${rest}" "\tlv2:portProperty lv2:enumeration ;\n" at)
    if(at EQUAL -1)
        break()
    endif()
    string(SUBSTRING "${rest}" 0 ${at} before)
    string(FIND "${before}" "\tlv2:maximum " maximumAt REVERSE)
    string(SUBSTRING "${before}" ${maximumAt} -1 maximumLine)
    if(maximumAt EQUAL -1 OR NOT maximumLine MATCHES "^\tlv2:maximum ([0-9]+)[\t ]*;")
        message(FATAL_ERROR "${DSP_TTL}: an enumeration without a whole maximum before it")
    endif()
    set(lastIndex ${CMAKE_MATCH_1})
    string(SUBSTRING "${rest}" ${at} -1 rest)
    string(FIND "${rest}" "\t] .\n" endAt)
    string(SUBSTRING "${rest}" 0 ${endAt} points)
    string(SUBSTRING "${rest}" ${endAt} -1 rest)
    set(index 0)
    set(numbered "")
    while(TRUE)
        string(FIND "${points}" "\t\trdf:value " valueAt)
        if(valueAt EQUAL -1)
            break()
        endif()
        math(EXPR valueEnd "${valueAt} + 12")
        string(SUBSTRING "${points}" 0 ${valueEnd} head)
        string(SUBSTRING "${points}" ${valueEnd} -1 points)
        string(FIND "${points}" " ;" numberEnd)
        string(SUBSTRING "${points}" ${numberEnd} -1 points)
        string(APPEND numbered "${head}${index}")
        math(EXPR index "${index} + 1")
    endwhile()
    math(EXPR count "${lastIndex} + 1")
    if(NOT index EQUAL count)
        message(FATAL_ERROR "${DSP_TTL}: an enumeration of ${index} scale points on a range of 0 to ${lastIndex}")
    endif()
    string(APPEND mended "${before}${numbered}${points}")
endwhile()
set(ttl "${mended}${rest}")

if(NOT ttl STREQUAL original)
    file(WRITE "${DSP_TTL}" "${ttl}")
endif()
