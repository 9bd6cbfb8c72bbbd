/*
 * Holds one engine's settings, timers and log switches on top of process-wide state: the log
 * stream, the configuration source and the counters, all atomic. The constructor reads the
 * configuration keys once, so a source must be set before the core is made. It then derives the
 * switches, and only after that registers timers, because RegisterTimer refuses while timers are
 * off.
 */
#include "documents/ImageEnhancement/Engine/CHVCore.h"

#include <atomic>
#include <iostream>

namespace {

std::atomic<std::ostream *> g_logStream { nullptr };
std::atomic<HalvardConfigurationSource> g_configurationSource { nullptr };
std::atomic<uint32_t> g_sequence { 0 };
std::atomic<int> g_liveCores { 0 };

constexpr std::size_t kMaxKeyLength = 255;

// Leaves value at its default when there is no source or the source gives an empty string; a
// longer value is cut to 255 characters.
void readKey(const char *key, std::string &value)
{
    const HalvardConfigurationSource source = g_configurationSource.load();
    if (!source)
        return;
    std::string found = source(key);
    // A value is read up to its first NUL, as a C string.
    found = found.substr(0, found.find('\0'));
    if (!found.empty())
        value = found.substr(0, kMaxKeyLength);
}

} // namespace

CHVCore::CHVCore()
{
    m_sequenceNumber = ++g_sequence;
    ++g_liveCores;

    readKey("SelectAlgorithm", m_selectAlgorithm);
    readKey("Logging", m_logging);
    // The second character switches the log and the third the timers: "010" logs without timing,
    // "001" times without logging. A string too short for a position leaves that switch off.
    m_logOn = m_logging.size() > 1 && m_logging[1] != '0';
    m_timersOn = m_logging.size() > 2 && m_logging[2] != '0';
    if (m_logOn || m_timersOn) {
        std::ostream *stream = LogStream();
        if (!stream || stream->fail()) {
            m_logOn = false;
            m_timersOn = false;
        }
    }

    Log("Halvard Process Log (Version: ", kVersion, ")", '\n');
    Log("Debug Flags: ", m_logging, '\n');
    Log("Algorithm Flags:", m_selectAlgorithm, '\n');

    RegisterTimer("PreProcessTimer");
    RegisterTimer("DSPreProcessTimer");

    if (m_selectAlgorithm.size() < 3 || m_selectAlgorithm[2] != '0')
        Log("Unrecognized char in resource: ");
    Log("Empty Down Sample class chosen", '\n');
    m_downSample.reset(new (std::nothrow) CDownSample);
}

CHVCore::~CHVCore()
{
    --g_liveCores;
}

// Stages that register the same name share one index and so one running total. With 20 timers
// registered a new name gets -1, which StartTimer and StopTimer ignore, so callers need no check.
int CHVCore::RegisterTimer(const char *name)
{
    if (!m_timersOn)
        return -1;
    for (std::size_t i = 0; i < m_timers.size(); ++i) {
        if (m_timers[i].name == name)
            return int(i);
    }
    if (m_timers.size() >= std::size_t(kMaxTimers))
        return -1;
    Timer timer;
    timer.name = std::string(name).substr(0, kMaxKeyLength);
    m_timers.push_back(timer);
    return int(m_timers.size()) - 1;
}

void CHVCore::StartTimer(int index)
{
    if (index < 0 || std::size_t(index) >= m_timers.size())
        return;
    m_timers[std::size_t(index)].start = std::chrono::steady_clock::now();
    m_timers[std::size_t(index)].state = 1;
}

// Adds the time since the last start to the total, so each stop needs its own start. Fractions of
// a microsecond are dropped at each stop: 1500 ns adds 1.
void CHVCore::StopTimer(int index)
{
    if (index < 0 || std::size_t(index) >= m_timers.size())
        return;
    Timer &timer = m_timers[std::size_t(index)];
    timer.end = std::chrono::steady_clock::now();
    timer.state = 2;
    timer.microseconds
        += uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(timer.end - timer.start).count()) / 1000;
}

uint64_t CHVCore::TimerMicroseconds(int index) const
{
    if (index < 0 || std::size_t(index) >= m_timers.size())
        return 0;
    return m_timers[std::size_t(index)].microseconds;
}

void CHVCore::WriteTimerReport() const
{
    std::ostream *stream = LogStream();
    if (!stream)
        return;
    if (m_timersOn) {
        for (const Timer &timer : m_timers)
            *stream << "Timer " << timer.name << ":"
                    << " " << timer.microseconds << " microseconds." << '\n';
    }
    if (m_timersOn || m_logOn)
        *stream << std::string(53, '-') << '\n';
}

std::ostream *CHVCore::LogStream()
{
    std::ostream *stream = g_logStream.load();
    if (!stream) {
        std::ostream *expected = nullptr;
        // Sets the default only if the pointer is still null, so a stream set by another thread in
        // the meantime is kept. Setting a null stream therefore brings back std::cerr.
        g_logStream.compare_exchange_strong(expected, &std::cerr);
        stream = g_logStream.load();
    }
    return stream;
}

std::ostream *CHVCore::SetLogStream(std::ostream *stream)
{
    return g_logStream.exchange(stream);
}

HalvardConfigurationSource CHVCore::SetConfigurationSource(HalvardConfigurationSource source)
{
    return g_configurationSource.exchange(source);
}

int CHVCore::LiveCoreCount()
{
    return g_liveCores.load();
}
