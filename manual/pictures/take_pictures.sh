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
  s/^Period=.*/Period=30/; s/^PlayVol=.*/PlayVol=10000/; s/^RecVol=.*/RecVol=10000/' pingvale.ini

"$PINGVALE" & pid=$!
sleep 4
win=""; best=0
for w in $(xdotool search --onlyvisible --name 'Pingvale'); do
  eval "$(xdotool getwindowgeometry --shell "$w")"
  if [ "$WIDTH" -gt "$best" ]; then best=$WIDTH; win=$w; fi
done
eval "$(xdotool getwindowgeometry --shell "$win")"
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click "${3:-1}"; sleep 1; }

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
kill $pid; wait $pid 2>/dev/null
rm -rf "$work"
