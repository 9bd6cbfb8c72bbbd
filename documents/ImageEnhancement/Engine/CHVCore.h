#pragma once

#include "documents/ImageEnhancement/Engine/CDownSample.h"
#include "documents/ImageEnhancement/Engine/Halvard.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

// The engine's shared state: configuration keys, diagnostic log and timer switches, timers and the
// down-sample hook.
class CHVCore
{
public:
    static constexpr int kMaxTimers = 20;
    static constexpr const char *kVersion = "A.06.04.011";

    CHVCore();
    virtual ~CHVCore();
    CHVCore(const CHVCore &) = delete;
    CHVCore &operator=(const CHVCore &) = delete;

    const std::string &SelectAlgorithm() const { return m_selectAlgorithm; }
    const std::string &Logging() const { return m_logging; }
    bool IsLogOn() const { return m_logOn; }
    bool AreTimersOn() const { return m_timersOn; }

    // Writes every argument to the log stream while the log is on.
    template <typename... Args> void Log(const Args &...args) const
    {
        if (!m_logOn)
            return;
        if (std::ostream *stream = LogStream())
            ((*stream << args), ...);
    }

    // The index of a timer of this name (registered on first use), or -1 while timers are off.
    int RegisterTimer(const char *name);
    void StartTimer(int index);
    void StopTimer(int index);
    uint64_t TimerMicroseconds(int index) const;
    // Each timer's total, then a closing line; written when the engine goes away.
    void WriteTimerReport() const;

    CDownSample *DownSample() const { return m_downSample.get(); }
    bool IsDownSampleActive() const { return m_downSampleActive; }
    void SetDownSampleActive(bool active) { m_downSampleActive = active; }
    uint32_t SequenceNumber() const { return m_sequenceNumber; }

    static std::ostream *LogStream();
    // Both answer the previous value.
    static std::ostream *SetLogStream(std::ostream *stream);
    static HalvardConfigurationSource SetConfigurationSource(HalvardConfigurationSource source);
    static int LiveCoreCount();

private:
    struct Timer
    {
        std::string name;
        std::chrono::steady_clock::time_point start;
        std::chrono::steady_clock::time_point end;
        int state = 0; // 0 idle, 1 running, 2 stopped
        uint64_t microseconds = 0;
    };

    std::string m_selectAlgorithm = "3211";
    std::string m_logging = "000";
    bool m_logOn = false;
    bool m_timersOn = false;
    bool m_downSampleActive = false;
    std::unique_ptr<CDownSample> m_downSample;
    std::vector<Timer> m_timers;
    uint32_t m_sequenceNumber = 0;
};
