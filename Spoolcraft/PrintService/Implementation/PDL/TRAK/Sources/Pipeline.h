#pragma once

#include "RowPlanes.h"

#include <memory>

namespace trak {

class Processor;

// One link of a job's chain of stages. The link does not own its stage (the Job does); deleting a
// link deletes the links after it.
class Pipeline
{
public:
    explicit Pipeline(Processor *processor);
    ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    // Runs the input through this stage and the ones after it; the first non-zero status.
    int Execute(const RowPlanes *input);
    // Ends a run of rows in this stage and the ones after it.
    int Flush();

    // Appends a link at the end of the chain; returns it.
    Pipeline *Append(std::unique_ptr<Pipeline> link);
    Pipeline *Next() const { return m_next.get(); }
    Pipeline *Previous() const { return m_previous; }
    Processor *Stage() const { return m_processor; }
    // The last stage reports the printer's status here.
    void SetStatus(int status) { m_status = status; }
    int Status() const { return m_status; }

private:
    // Hands every row the stage has ready to the next link.
    int Drain();

    std::unique_ptr<Pipeline> m_next;
    Pipeline *m_previous = nullptr;
    Processor *m_processor;
    int m_status = 0;
};

} // namespace trak
