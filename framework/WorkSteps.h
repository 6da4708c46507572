// Work over many rows that its caller watches: Step() once per unit of work
// (a row read, two rows compared). A step may throw to stop the work; the
// objects the work was building are then left as they were.
#pragma once

class CWorkSteps
{
public:
    virtual void Step() = 0;

protected:
    ~CWorkSteps() = default;
};

// Steps that nobody watches.
class CUnwatchedSteps final : public CWorkSteps
{
public:
    void Step() override {}
};
