#!/usr/bin/env bash
# Run by scripts/manual_pictures.sh inside Xvfb. Positions are window pixels
# of the main window's fixed layout.
set -u
work=$(mktemp -d)
cd "$work"
grab() {  # window name
  eval "$(xdotool getwindowgeometry --shell "$1")"
  import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$OUT/$2.png"
}
# First start: dismiss the not-found message; the defaults are saved.
"$PINGVALE" & pid=$!
sleep 4
xdotool key Return
sleep 3
kill $pid; wait $pid 2>/dev/null
rm -f lock.bin
sed -i 's/^NewCall=.*/NewCall=QZ7XK/; s/^ToRadio=.*/ToRadio=QZ3RTW/; s/^Report=.*/Report=27/;
  s/^TX1=.*/TX1=%T%M </; s/^TX2=.*/TX2=%T%M%R%R%R </; s/^TX3=.*/TX3=%T%MR%RR%RR%R </;
  s/^TX4=.*/TX4=RRR RRR RRR </; s/^TX5=.*/TX5=CQ%M </; s/^TX6=.*/TX6=73 </;
  s/^Period=.*/Period=30/; s/^PlayVol=.*/PlayVol=5000/; s/^RecVol=.*/RecVol=5000/' pingvale.ini

"$PINGVALE" & pid=$!
sleep 4
win=""; best=0
for w in $(xdotool search --onlyvisible --name 'Pingvale'); do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  if [ "$WIDTH" -gt "$best" ]; then best=$WIDTH; win=$w; fi
done
eval "$(xdotool getwindowgeometry --shell "$win")"
click() {  # window pixels of the main window
  eval "$(xdotool getwindowgeometry --shell "$win")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click "${3:-1}"; sleep 1
}

click 26 71  # Record
for _ in 1 2 3; do paplay --device=radio "$PINGS"; done
sleep 1
grab "$win" recording
click 26 71  # Record again: stop
xdotool mousemove $((X + 391)) $((Y + 145)) mousedown 1 mousemove $((X + 400)) $((Y + 145)) \
  mousemove $((X + 409)) $((Y + 145)) mouseup 1
sleep 1
click 83 95  # Decode
grab "$win" block
click 83 209  # Zoom IN
click 300 145 3  # pick
grab "$win" zoomed

xdotool key alt+f Down Down Down Down Return  # Decode...
sleep 3
dlg=$(xdotool search --onlyvisible --name 'Decode settings' | head -1)
grab "$dlg" decode-settings
xdotool key Escape
sleep 2
xdotool windowfocus --sync "$win"
sleep 1
xdotool key alt+f Down Down Down Down Down Return  # Mixer...
sleep 2
dlg=$(xdotool search --onlyvisible --name 'Mixer setting' | head -1)
grab "$dlg" mixer-setting
xdotool key Escape
sleep 1

# The Pings window beside the main window, after simulated pings were heard,
# with one row clicked.
xdotool windowfocus --sync "$win"
sleep 1
xdotool key ctrl+f
sleep 2
"$SIM" practice.wav --text "QZ3RTW QZ7XK <" --seconds 25 --pings 7 --snr-min 8 --snr-max 20 \
  --decay-min 80 --decay-max 300 --seed 16 >/dev/null
menu=$(($(xdotool getwindowgeometry --shell "$win" | sed -n 's/^HEIGHT=//p') - 433))
click 26 209  # Zoom off
click 26 71  # Record
paplay --device=radio practice.wav & player=$!
sleep 12
# The level meter beside the wave view while the pings come in.
eval "$(xdotool getwindowgeometry --shell "$win")"
import -window root -crop "530x235+$((X + 165))+$((Y + menu + 20))" +repage "$OUT/level-meter.png"
wait $player
sleep 1
click 26 71  # Record again: stop
# The waterfall of what was recorded, with the listed pings framed.
sleep 2
eval "$(xdotool getwindowgeometry --shell "$win")"
import -window root -crop "330x$((menu + 433))+$((X + 684))+$Y" +repage "$OUT/waterfall.png"
pings=$(xdotool search --onlyvisible --name 'Pingvale Pings' | head -1)
eval "$(xdotool getwindowgeometry --shell "$pings")"
px=$X; py=$Y; pw=$WIDTH; ph=$HEIGHT
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((px + 150)) $((py + 34 + 18 * 4)) click 1  # a strong one, read well
sleep 2
import -window root -crop "$((px + pw))x$((Y + HEIGHT > py + ph ? Y + HEIGHT : py + ph))+0+0" +repage "$OUT/pings-window.png"
# The Pings window alone: what each ping carried, the two calls set off.
grab "$pings" pings-heard
xdotool key Escape
sleep 1

# The wave view of a steady tone between pings, with Envelope on and off,
# in a loop of 10 s that the tone fills.
view() {  # picture name: the wave view alone
  eval "$(xdotool getwindowgeometry --shell "$win")"
  import -window root -crop "445x173+$((X + 170))+$((Y + 40 + menu))" +repage "$OUT/$1.png"
}
options() {  # opens Options; X and Y are then the dialog's
  xdotool windowfocus --sync "$win"
  sleep 1
  xdotool key ctrl+p
  sleep 3
  local opt
  opt=$(xdotool search --onlyvisible --name 'Pingvale Options' | head -1)
  eval "$(xdotool getwindowgeometry --shell "$opt")"
}
record_tone() {
  click 26 71
  paplay --device=radio "$TONE"
  sleep 1
  click 26 71
}
menu=$(($(xdotool getwindowgeometry --shell "$win" | sed -n 's/^HEIGHT=//p') - 433))
options
xdotool mousemove $((X + 139)) $((Y + 216)) click 1 key ctrl+a type 10  # Period
xdotool key Return
sleep 3
record_tone
view envelope
options
xdotool mousemove $((X + 90)) $((Y + 274)) click 1  # Envelope off
xdotool key Return
sleep 3
record_tone
view dots
kill $pid; wait $pid 2>/dev/null
rm -rf "$work"
