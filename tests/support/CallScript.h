#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <string>

// Which of the coming calls of each method are to fail, counted per method from now.
class CallScript {
public:
    // The next `times` calls of that name fail.
    void Fail(const std::string& method, int times = 1) {
        for (int i = 0; i < times; ++i)
            m_results[method].push_back(false);
    }
    // The nth call of that name from now fails (0: the next one); the calls before it keep
    // whatever is scripted for them, success where nothing is.
    void FailCall(const std::string& method, std::size_t nth) {
        auto& q = m_results[method];
        if (q.size() <= nth)
            q.resize(nth + 1, true);
        q[nth] = false;
    }
    // Takes the next call of that name: false when it is to fail.
    bool Next(const std::string& method) {
        auto& q = m_results[method];
        if (q.empty())
            return true;
        const bool ok = q.front();
        q.pop_front();
        return ok;
    }

private:
    std::map<std::string, std::deque<bool>> m_results;
};
