# Made-up meteor pings for the manual's pictures: Morse bursts at 1000 Hz
# that fade, over receiver noise, written as pings.wav.
import math, random, struct, wave
rate = 22050
random.seed(7)
n = rate * 6
s = [random.gauss(0, 900) for _ in range(n)]
# Morse "QZ7XK" at high speed, as meteor pings of different strength.
code = {'Q': '--.-', 'Z': '--..', '7': '--...', 'X': '-..-', 'K': '-.-'}
unit = int(rate * 60 / (2000 * 10))
def ping(start, amp, length):
    t = start
    for ch in "QZ7XKQZ7XK":
        for el in code[ch]:
            d = unit * (3 if el == '-' else 1)
            for i in range(d):
                if t + i < n and t + i - start < length:
                    decay = math.exp(-(t + i - start) / (length / 3))
                    s[t + i] += amp * decay * math.sin(2 * math.pi * 1000 * (t + i) / rate)
            t += d + unit
        t += unit * 2
for start, amp, length in [(int(0.8 * rate), 14000, 9000), (int(2.6 * rate), 9000, 5000), (int(4.2 * rate), 20000, 16000)]:
    ping(start, amp, length)
w = wave.open("pings.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v)))) for v in s))
w.close()
