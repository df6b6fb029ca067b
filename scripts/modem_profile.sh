#!/usr/bin/env bash
# Writes a tozuk profile that sends by modem through the bureau simulator:
#   modem_profile.sh CONFIG_DIR MODEM_LINK SPEED PASSWORD [USERNAME]
# CONFIG_DIR gets TOZUK.INI and host.ini (readable by its owner only).
set -euo pipefail
config=$1 link=$2 speed=$3 password=$4 username=${5:-}
mkdir -p "$config"
port=${link//\//\\/}  # "/" escaped in a field of the special settings
cat >"$config/TOZUK.INI" <<INI
[Zukora ToZUK-Windows]
ShipTo=Jane Doe//Zukora Graphics/1 Main St.//Syracuse/NY/13088/315 555 0100
BillInfo=ZUK/1234567
LOC000=Zukora Demo Center/5550100
SD=Zukora Demo Center
R=$speed/T/COM1:/SPECIAL
S=USA/1/10/19200/$port/ATZ^M/ATDT/%+++%^M%ATH0^M/0
INI
{
  echo "[Host]"
  [ -z "$username" ] || echo "UserName=$username^M"
  echo "Password=$password^M"
} >"$config/host.ini"
chmod 600 "$config/host.ini"
