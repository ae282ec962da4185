/*
 * Turns a source state into a string literal that needs no freeing.
 */
#include "core/SourceState.h"

const char* SourceStateName(SourceState state)
{
    switch (state) {
    case SourceState::NoSource: return "no-source";
    case SourceState::NoData: return "no-data";
    case SourceState::NoFix: return "no-fix";
    case SourceState::Fix: return "fix";
    }
    return "no-source";
}
