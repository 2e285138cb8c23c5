# Made-up meteor pings for the manual's pictures: Morse bursts at 2000 Hz (the decoder's default tone)
# that fade, over receiver noise, written as pings.wav.
import math, random, struct, wave
rate = 22050
random.seed(7)
n = rate * 6
s = [random.gauss(0, 300) for _ in range(n)]
# Morse "QZ7XK" at high speed, as meteor pings of different strength.
code = {'Q': '--.-', 'Z': '--..', '7': '--...', 'X': '-..-', 'K': '-.-'}
unit = int(rate * 60 / (2000 * 10))
def ping(start, amp, length):
    t = start
    for ch in "QZ7XKQZ7XKQZ7XK":
        for el in code[ch]:
            d = unit * (3 if el == '-' else 1)
            for i in range(d):
                if t + i < n and t + i - start < length:
                    decay = math.exp(-(t + i - start) / (length / 3))
                    s[t + i] += amp * decay * math.sin(2 * math.pi * 2000 * (t + i) / rate)
            t += d + unit
        t += unit * 2
# Two short pings and one long, strong one that decodes cleanly.
for start, amp, length in [(int(0.5 * rate), 14000, 9000), (int(1.3 * rate), 9000, 5000), (int(2.2 * rate), 20000, 200000)]:
    ping(start, amp, length)
w = wave.open("pings.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v)))) for v in s))
w.close()

# A steady tone between two pings, for the pictures of the envelope view:
# 2000 Hz from 2 s to 6 s over the same noise, pings at 0.5 s and 6.8 s.
random.seed(11)
n = rate * 8
s = [random.gauss(0, 300) for _ in range(n)]
for i in range(int(2.0 * rate), int(6.0 * rate)):
    s[i] += 6000 * math.sin(2 * math.pi * 2000 * i / rate)
for start, amp, length in [(int(0.5 * rate), 14000, 12000), (int(6.8 * rate), 11000, 9000)]:
    ping(start, amp, length)
w = wave.open("tone.wav", "wb")
w.setnchannels(1); w.setsampwidth(2); w.setframerate(rate)
w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v)))) for v in s))
w.close()
