/*
 * Answers requests on a serial line by polling, without interrupts or buffers. Start sets up the
 * pins and the port and has to run first. Next then picks up a waiting request, and the caller
 * answers it with SendFrame or SendNumber, which hold the caller until the last byte has been
 * handed over.
 */
#include "firmware/Probe.h"

#include "firmware/Board.h"
#include "firmware/Registers.h"

using reg::At;

namespace probe {

namespace {

constexpr std::uint32_t kApb1Hz = 42000000;
constexpr std::uint32_t kBaud = 115200;

void Write(std::uint8_t byte) {
    while (!(At(reg::USART2_SR) & reg::kUsartTxe)) {
    }
    At(reg::USART2_DR) = byte;
}

void WriteWord(std::uint32_t word, int bytes) {
    for (int i = 0; i < bytes; ++i)
        Write(static_cast<std::uint8_t>(word >> (8 * i)));
}

// The byte received next, false when none comes within a few milliseconds.
bool Read(std::uint8_t& byte) {
    // The wait is bounded so that an 'N' with no number after it holds up the main loop for about
    // 6 ms at most.
    const std::uint32_t from = board::Millis();
    // An overrun ends the wait too: reading the status and then the data register clears it, and
    // reception goes on.
    while (!(At(reg::USART2_SR) & (reg::kUsartRxne | reg::kUsartOre)))
        if (board::Millis() - from > 5)
            return false;
    byte = static_cast<std::uint8_t>(At(reg::USART2_DR));
    return true;
}

// Eight dots go into a byte, so a width of 12 takes two bytes a row.
void WritePlane(const engine::FrameBuffer& frame, bool red) {
    for (int y = 0; y < engine::FrameBuffer::kRows; ++y)
        for (int x0 = 0; x0 < frame.Width(); x0 += 8) {
            std::uint8_t byte = 0;
            for (int k = 0; k < 8; ++k)
                if (red ? frame.Red(x0 + k, y) : frame.Green(x0 + k, y))
                    byte |= static_cast<std::uint8_t>(0x80 >> k);
            Write(byte);
        }
}

} // namespace

void Start() {
    // The port's clock comes first: without it the writes to its registers below are lost.
    At(reg::RCC_APB1ENR) |= 1u << 17;
    // PA2 and PA3 in alternate function 7.
    At(reg::GpioModer(reg::kGpioA)) |= 2u << 4 | 2u << 6;
    At(reg::GpioAfrl(reg::kGpioA)) |= 7u << 8 | 7u << 12;
    // Rounded to the nearest divisor: 42000000 / 115200 is 364.58, so 365 is written.
    At(reg::USART2_BRR) = (kApb1Hz + kBaud / 2) / kBaud;
    At(reg::USART2_CR1) = 1u << 13 | 1u << 3 | 1u << 2; // on, transmitter, receiver
}

// Does not wait when nothing has arrived. An unknown byte, or 'N' without its number, is consumed
// and gives Kind::None.
Request Next() {
    Request request;
    if (!(At(reg::USART2_SR) & (reg::kUsartRxne | reg::kUsartOre)))
        return request;
    const auto asked = static_cast<std::uint8_t>(At(reg::USART2_DR));
    if (asked == 'F')
        request.kind = Request::Kind::Frame;
    else if (asked == 'N' && Read(request.number))
        request.kind = Request::Kind::Number;
    return request;
}

// A frame 64 dots wide is 11 + 2 * 128 = 267 bytes, about 23 ms at this speed, during which the
// caller does nothing else.
void SendFrame(const engine::FrameBuffer& frame, std::uint32_t drawnAt, std::uint32_t takenAt) {
    Write('F');
    WriteWord(static_cast<std::uint32_t>(frame.Width()), 2);
    WriteWord(drawnAt, 4);
    WriteWord(takenAt, 4);
    WritePlane(frame, true);
    WritePlane(frame, false);
}

void SendNumber(std::uint8_t number) {
    Write('N');
    Write(number);
}

} // namespace probe
