#pragma once

#include <array>

// The distance's moves a host gave that are still to be heard: each new value with the samples
// the host took to reach it from the one before. Played back to back, they give the host's motion
// at one constant delay however its blocks are split (a host that splits a block at each
// automation point hands over values at uneven intervals; a glide restarted at each would change
// speed at each). Belongs to the audio thread.
namespace farsound
{
class DistanceMoves
{
public:
    struct Move
    {
        float value;
        double metres;
        int samples;
    };
    static constexpr int capacity = 32;

    bool empty() const noexcept { return count == 0; }
    void clear() noexcept { count = 0; }

    // Appends a move. When full, the newest move takes this one's target and its samples too:
    // the motion keeps its timing and loses a corner.
    void push (const Move& move) noexcept
    {
        if (count == capacity)
        {
            auto& newest = moves[(size_t) ((first + count - 1) % capacity)];
            newest = { move.value, move.metres, newest.samples + move.samples };
            return;
        }
        moves[(size_t) ((first + count) % capacity)] = move;
        ++count;
    }

    Move pop() noexcept
    {
        const auto move = moves[(size_t) first];
        first = (first + 1) % capacity;
        --count;
        return move;
    }

private:
    std::array<Move, capacity> moves {};
    int first = 0, count = 0;
};
} // namespace farsound
