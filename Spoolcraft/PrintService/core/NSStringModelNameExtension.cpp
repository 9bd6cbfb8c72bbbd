/*
 * Classifies model names with regular expressions, each built on first use and then reused. The
 * laser test is the gate: the color and duplex tests run their own patterns only after it has
 * passed.
 */
#include "NSStringModelNameExtension.h"

#include "GBRegexPattern.h"

namespace NSStringModelNameExtension {
namespace {

// The bracket runs are POSIX sets of characters, not choices between words, and may match
// nothing: a match anywhere in the name counts.
const GBRegexPattern &laserPattern()
{
    // The part that must be present is a C, any run of the letters o, r and i, and an n;
    // everything around it may be empty, so "Cn 300" matches.
    static const GBRegexPattern pattern(
        QStringLiteral("[Norvel,--,Quade,NQ, ]*[ ]*[Color]*[ ]*C[ori]*[nN][A-Z,0-9,a-z, ]*"), true,
        GBRegexPattern::BasicType);
    return pattern;
}

const GBRegexPattern &colorWordPattern()
{
    static const GBRegexPattern pattern(
        QStringLiteral("[Norvel,--,Quade,NQ, ]*[A-Z,a-z,0-9, ]*[C,c]olor[A-Z,a-z,0-9, ]*"), false,
        GBRegexPattern::BasicType);
    return pattern;
}

const GBRegexPattern &colorModelPattern()
{
    static const GBRegexPattern pattern(
        QStringLiteral("[Norvel,--,Quade,NQ, ]*[A-Z,a-z,0-9, ]*C[A-Z][0-9][A-Z,a-z,0-9, ]*"), false,
        GBRegexPattern::BasicType);
    return pattern;
}

const GBRegexPattern &duplexPattern()
{
    // Needs a digit after the brand word, then optional letters and a d or x: "Cn 300d" matches,
    // "Cn 300n" does not.
    static const GBRegexPattern pattern(
        QStringLiteral(
            "[Norvel,--,Quade,NQ, ]*[ ]*[Color]*[ ]*C[ori]*[nN][ ]*[0-9,A-Z,a-z, ]*[0-9][0-9]*[a-c,e-z]*[d,x]"),
        false, GBRegexPattern::BasicType);
    return pattern;
}

} // namespace

bool isCorinDeviceModelName(const QString &name)
{
    return laserPattern().match(name, false);
}

bool isColorCorinDeviceModelName(const QString &name)
{
    // Either color pattern is enough: the word itself, or a model code such as "CZ5".
    return isCorinDeviceModelName(name)
        && (colorWordPattern().match(name, false) || colorModelPattern().match(name, false));
}

bool isCorinDeviceWithDuplexModelName(const QString &name)
{
    return isCorinDeviceModelName(name) && duplexPattern().match(name, false);
}

} // namespace NSStringModelNameExtension
