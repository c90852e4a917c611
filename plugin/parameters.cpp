// Parameter table and value conversions.
#include "plugin/parameters.h"

#include <cmath>
#include <cstdio>

#include "dsp/control_values.h"

namespace {

// Entry i is the text of the control value minOf + i, so the order is fixed by the values and
// there must be one entry for each value of the range: choiceText takes its bound from the range,
// not from the array.
const char* const kDuckTexts[] = {"Normal", "Duck"};
const char* const kPunchModeTexts[] = {"Off", "Wide", "Tuned"};
const char* const kListenTexts[] = {"Audio", "Sidechain"};
// Used by formatControlText through shortTexts; same order and length as kListenTexts, which
// formatParamDisplay uses.
const char* const kListenShortTexts[] = {"Audio", "Sidech."};

// The rows of the three formats. The ranges are the engine's
// (dsp/control_values.h), taken by the row's index.
constexpr ParamInfo number(ParamIndex index, const char* name, const char* label, int32_t defaultValue,
                           int32_t decimals) {
    return {index, name, label, kControlRanges[index].minValue, kControlRanges[index].maxValue, defaultValue,
            ParamFormat::Number, decimals, 0, false, 0, nullptr, nullptr, nullptr, 0};
}

// A number whose offValue reads as offText (and is the default).
constexpr ParamInfo numberWithOff(ParamIndex index, const char* name, const char* label, int32_t offValue,
                                  const char* offText, int32_t decimals) {
    ParamInfo p = number(index, name, label, offValue, decimals);
    p.hasOff = true;
    p.offValue = offValue;
    p.offText = offText;
    return p;
}

// A filter, off by default.
constexpr ParamInfo cutoff(ParamIndex index, const char* name, int32_t offValue, int32_t stepOffset) {
    ParamInfo p = numberWithOff(index, name, "Hz", offValue, "OFF", 0);
    p.format = ParamFormat::Cutoff;
    p.stepOffset = stepOffset;
    return p;
}

// A choice, at its first text by default.
template <size_t N>
constexpr ParamInfo choice(ParamIndex index, const char* name, const char* const (&texts)[N],
                           const char* const (&shortTexts)[N]) {
    ParamInfo p = number(index, name, "", kControlRanges[index].minValue, 0);
    p.format = ParamFormat::Choice;
    p.texts = texts;
    p.shortTexts = shortTexts;
    p.textCount = (int32_t)N;
    return p;
}

}  // namespace

constexpr ParamInfo kParamTable[kNumParams] = {
    cutoff(kLowcut, "Lowcut", kLowcutOff, kLowcutStepOffset),
    cutoff(kHighcut, "Highcut", kHighcutOff, kHighcutStepOffset),
    number(kThreshold, "Threshold", "dB", -600, 1),
    number(kAttack, "Attack", "ms", 10, 1),
    number(kHold, "Hold", "ms", 10, 0),
    number(kRelease, "Release", "ms", 200, 0),
    numberWithOff(kDepth, "Depth", "dB", kDepthOff, "-Inf.", 1),
    choice(kDuck, "Duck", kDuckTexts, kDuckTexts),
    choice(kPunchMode, "PunchMode", kPunchModeTexts, kPunchModeTexts),
    number(kPunchLevel, "PunchLevel", "dB", 0, 1),
    number(kPunchTune, "PunchTune", "Hz", 1000, 0),
    number(kOutput, "Output", "dB", 0, 1),
    choice(kListen, "Listen", kListenTexts, kListenShortTexts),
    number(kLookahead, "Lookahead", "ms", 0, 1),
};

namespace {

// Every row in its place, its default and off value inside its range, and a
// text for every value of a choice.
constexpr bool rowsAreWhole() {
    for (int32_t i = 0; i < kNumParams; ++i) {
        const ParamInfo& p = kParamTable[i];
        if (p.index != i || p.minValue > p.defaultValue || p.defaultValue > p.maxValue) return false;
        if (p.hasOff && (p.offValue < p.minValue || p.offValue > p.maxValue)) return false;
        if (p.format == ParamFormat::Choice && p.textCount != p.maxValue - p.minValue + 1) return false;
    }
    return true;
}
static_assert(rowsAreWhole(), "each parameter's row stands at its index and holds its values");

}  // namespace

int32_t normalisedToControl(int32_t index, float value) {
    if (!isValidParam(index)) return 0;
    const ParamInfo& p = kParamTable[index];
    const double n = std::floor(p.minValue + (double)value * (double)(p.maxValue - p.minValue) + 0.5);
    // Out-of-range values are the callers' to clamp, but a conversion to int
    // must never see a value it cannot represent.
    if (!(n > -2147483648.0)) return INT32_MIN;
    if (n > 2147483647.0) return INT32_MAX;
    return (int32_t)n;
}

float controlToNormalised(int32_t index, int32_t n) {
    if (!isValidParam(index)) return 0.0f;
    const ParamInfo& p = kParamTable[index];
    const float r = (float)(1.0 / (double)(p.maxValue - p.minValue));
    return (float)(((double)n - (double)p.minValue) * (double)r);
}

float defaultNormalised(int32_t index) {
    if (!isValidParam(index)) return 0.0f;
    // The exact fraction, not controlToNormalised of the default: hosts keep
    // these values in projects, and the conversion's rounded 1/range gives
    // Hold and Release one unit in the last place less. Both convert back to
    // the default.
    const ParamInfo& p = kParamTable[index];
    return (float)((double)(p.defaultValue - p.minValue) / (double)(p.maxValue - p.minValue));
}

int32_t clampControl(int32_t index, int32_t n) { return clampToControlRange(index, n); }

int32_t nextChoice(int32_t index, int32_t n) {
    if (!isValidParam(index)) return n;
    const ParamInfo& p = kParamTable[index];
    return n >= p.maxValue || n < p.minValue ? p.minValue : n + 1;
}

// Runs before normalisedToControl in setParameter, and its result is also the float that is stored
// and returned to the host. Infinities end at 0 or 1 like other out-of-range values.
float sanitiseNormalised(float value) {
    if (!(value >= 0.0f)) return 0.0f;  // also NaN
    if (value > 1.0f) return 1.0f;
    return value;
}

int32_t cutoffFrequency(int32_t index, int32_t n) {
    if (!isValidParam(index) || kParamTable[index].format != ParamFormat::Cutoff) return 0;
    // Control values are filter steps shifted by stepOffset; parseControlText adds the same offset
    // back. The off value gets no special treatment here, so formatCommonText tests for it before
    // calling.
    const double f = filterStepFrequency(n - kParamTable[index].stepOffset);
    if (!(f < 2147483647.0)) return INT32_MAX;  // far outside the range only
    return (int32_t)f;
}

int32_t lowcutFrequency(int32_t n) { return cutoffFrequency(kLowcut, n); }

int32_t highcutFrequency(int32_t n) { return cutoffFrequency(kHighcut, n); }

namespace {

// The text of choice n: values past the last text (and below the first)
// read as the last one, as a host shows "Duck" for anything but 0.
const char* choiceText(const ParamInfo& p, const char* const* texts, int32_t n) {
    const int64_t i = (int64_t)n - p.minValue;
    return texts[i >= 0 && i < p.textCount ? i : p.textCount - 1];
}

// The texts both forms share: the off text, a cutoff, a choice. False when
// the value is a number, which each form writes its own way.
bool formatCommonText(const ParamInfo& p, int32_t index, int32_t n, bool shortTexts, char* text,
                      size_t capacity) {
    // Must come before the switch: the off value is an ordinary integer, and would otherwise be
    // written as a frequency or a number.
    if (p.hasOff && n == p.offValue) {
        snprintf(text, capacity, "%s", p.offText);
        return true;
    }
    switch (p.format) {
    case ParamFormat::Cutoff:
        snprintf(text, capacity, "%d", cutoffFrequency(index, n));
        return true;
    case ParamFormat::Choice:
        snprintf(text, capacity, "%s", choiceText(p, shortTexts ? p.shortTexts : p.texts, n));
        return true;
    default:
        return false;
    }
}

// The largest int32_t. Its negation fits as well, so the parsers can collect a magnitude and apply
// the sign last.
constexpr int64_t kSaturation = 2147483647;

// Accumulates one decimal digit, sticking at kSaturation.
int64_t pushDigit(int64_t value, int digit) {
    // Cannot overflow: value is at most kSaturation on entry, and ten times that fits easily in 64
    // bits. 214748364 followed by the digit 9 makes 2147483649, which sticks at 2147483647.
    value = value * 10 + digit;
    return value > kSaturation ? kSaturation : value;
}

bool isSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

char lowerCase(unsigned char c) { return (char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

bool equalIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (lowerCase((unsigned char)*a) != lowerCase((unsigned char)*b)) return false;
    // At least one text has ended here; they are equal when both have, so a mere prefix does not
    // match.
    return *a == *b;
}

}  // namespace

void formatParamDisplay(int32_t index, int32_t n, char* text, size_t capacity) {
    if (!text || capacity == 0) return;
    if (!isValidParam(index)) {
        text[0] = 0;
        return;
    }
    const ParamInfo& p = kParamTable[index];
    if (formatCommonText(p, index, n, false, text, capacity)) return;
    if (p.decimals <= 0) {
        snprintf(text, capacity, "%d", n);
        return;
    }
    // n * 0.1 for tenths, as a host has always been shown them.
    const double scale = p.decimals == 1 ? 0.1 : std::pow(10.0, -(double)p.decimals);
    snprintf(text, capacity, "%.*f", (int)p.decimals, n * scale);
}

// Differs from formatParamDisplay in using the short choice texts and in writing decimals with
// integer arithmetic through formatFixed.
void formatControlText(int32_t index, int32_t n, char* text, size_t capacity) {
    if (!text || capacity == 0) return;
    if (!isValidParam(index)) {
        text[0] = 0;
        return;
    }
    const ParamInfo& p = kParamTable[index];
    if (formatCommonText(p, index, n, true, text, capacity)) return;
    formatFixed(n, p.decimals, text, capacity);
}

// The result is not limited to the parameter's range, so it needs clampControl, which setControl
// applies. Text without a leading number reads as 0, and anything after the number is ignored:
// "-60.5 dB" for Threshold gives -605.
int32_t parseControlText(int32_t index, const char* text) {
    if (!isValidParam(index) || !text) return 0;
    const ParamInfo& p = kParamTable[index];
    switch (p.format) {
    case ParamFormat::Cutoff: {
        // "OFF" reads as no frequency: the lowest value, which for Lowcut is
        // its off value and for Highcut the lowest filter step.
        const int32_t step = frequencyToStep(parseFixed(text, 0));
        // The marker for no frequency is passed on as it is, because adding the offset would turn
        // it into a different number.
        return step == kMinusInfinityStep ? step : step + p.stepOffset;
    }
    case ParamFormat::Number:
        // Tested first because parseFixed finds no digit after the minus of "-Inf." and would
        // return 0.
        if (p.hasOff && equalIgnoringCase(text, p.offText)) return p.offValue;
        return parseFixed(text, p.decimals);
    default:
        return 0;
    }
}

// Writes value as a count of 10^-decimals units: 1005 with two decimals becomes "10.05", the
// fraction padded with zeros to its full width.
void formatFixed(int32_t value, int32_t decimals, char* text, size_t capacity) {
    if (!text || capacity == 0) return;
    if (decimals <= 0) {
        snprintf(text, capacity, "%d", value);
        return;
    }
    const int digits = decimals > 9 ? 9 : (int)decimals;  // 10^9 still fits
    uint32_t unit = 1;
    for (int i = 0; i < digits; ++i) unit *= 10;
    // The magnitude as unsigned, so that the most negative int has one too.
    const uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    // The sign is written separately because the whole part can be 0: -5 with one decimal has
    // magnitude 5, giving 0 and 5, hence "-0.5".
    snprintf(text, capacity, "%s%u.%0*u", value < 0 ? "-" : "", magnitude / unit, digits & 15, magnitude % unit);
}

// Reads text into the units formatFixed writes, saturating at plus or minus 2147483647. Surplus
// fraction digits are cut, not rounded: "12.39" with one decimal gives 123.
int32_t parseFixed(const char* text, int decimals) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    while (*p && isSpace(*p)) ++p;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') value = pushDigit(value, *p++ - '0');
    // Scales the whole part even when no point follows, so "60" and "60.0" both give 600 with one
    // decimal.
    for (int i = 0; i < decimals; ++i) value = pushDigit(value, 0);
    if (*p == '.' && decimals > 0) {
        ++p;
        // Exactly `decimals` fraction digits; a non-digit counts as 0 and
        // ends the reading, further digits are ignored.
        int64_t fraction = 0;
        // Once a non-digit is met, p stays put and the remaining places are filled with zeros:
        // ".5x7" with three decimals gives 500.
        bool reading = true;
        for (int i = 0; i < decimals; ++i) {
            int digit = 0;
            if (reading && *p >= '0' && *p <= '9')
                digit = *p++ - '0';
            else
                reading = false;
            fraction = fraction * 10 + digit;
        }
        value += fraction;
        if (value > kSaturation) value = kSaturation;
    }
    // The sign comes last so that the fraction counts away from zero: "-0.5" with one decimal is 0
    // + 5, then -5.
    return (int32_t)(negative ? -value : value);
}

// A hundred steps make a decade and step 0 is 20 Hz: 200 Hz gives 100, and 1000 Hz gives 100 *
// log10(50) = 169.9, rounded to 170. Zero and negative input is caught first, as it has no
// logarithm.
int32_t frequencyToStep(int32_t hertz) {
    if (hertz <= 0) return kMinusInfinityStep;
    const double step = std::floor(100.0 * std::log10(0.05 * (double)hertz) + 0.5);
    return (int32_t)step;  // |step| < 1000 for every int frequency
}

void formatPresetValues(const int32_t values[kNumParams], char* text, size_t capacity) {
    if (!text || capacity == 0) return;
    size_t used = 0;
    text[0] = 0;
    for (int32_t i = 0; i < kNumParams && used < capacity; ++i) {
        // snprintf returns the length it needed, even when it cut the text. used then reaches
        // capacity and the loop ends before capacity - used could wrap; the cut text is still
        // terminated.
        const int written = snprintf(text + used, capacity - used, i == 0 ? "%d" : ",%d", values[i]);
        if (written < 0) break;
        used += (size_t)written;
    }
}

// Returns how many values were read, and leaves the entries from that count on untouched, so the
// caller must check it. Values are not clamped to their parameters' ranges.
int readPresetValues(const char* text, int32_t values[kNumParams]) {
    if (!text) return 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    int count = 0;
    while (count < kNumParams) {
        if (count > 0) {
            // The comma must follow the number directly, while white space after it is skipped:
            // "1, 2" gives two values, "1 ,2" one.
            if (*p != ',') break;
            ++p;
        }
        // As "%d": leading white space, an optional sign, at least one digit.
        while (*p && isSpace(*p)) ++p;
        bool negative = false;
        if (*p == '-' || *p == '+') negative = *p++ == '-';
        // Ends the reading at an entry without digits and keeps the values before it: "10,20,x"
        // returns 2.
        if (!(*p >= '0' && *p <= '9')) break;
        int64_t value = 0;
        while (*p >= '0' && *p <= '9') value = pushDigit(value, *p++ - '0');
        values[count++] = (int32_t)(negative ? -value : value);
    }
    return count;
}
